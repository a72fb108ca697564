// The book loader: reads the open file of the current book into the text
// buffer, one line at a time, and shows every short line to chapter detection.
// Unless an encoding is forced, detection picks it from samples of the file
// first (book/EncodingDetect.h), with positioned reads that leave the file's
// position at its start.

#include "book/BookObserver.h"
#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/EncodingDetect.h"
#include "foundation/io/TextCodec.h"
#include "platform/ThreadPriority.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Reads of 64 KiB: far fewer system calls than small blocks, while a block
// and the units decoded from it stay in the processor's cache.
constexpr uint32_t kBlockSize = 64 * 1024;
// Lines of at most this many units are shown to chapter detection (the basic
// rules read those shorter than 36 of them).
constexpr uint32_t kHeadingLimit = ChapterMgr::kLineLimit;

// Asks for large pages on a big text buffer: filling 100 MB of fresh memory in
// 4 KiB pages costs tens of thousands of page faults.
void adviseLargePages(void* buffer, uint64_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(static_cast<char*>(buffer) + (begin - start), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

// Builds the text buffer in place: units go straight into the buffer, which is
// sized once from the file (one unit per byte is always enough).
class LineSink {
public:
    LineSink(char16_t* base, ChapterMgr& chapters) : chapters_(chapters), base_(base) {}

    char16_t* cursor() { return base_ + length_; }
    uint32_t length() const { return length_; }
    void advanceTo(const char16_t* p) { length_ = uint32_t(p - base_); }
    void put(char16_t u) { base_[length_++] = u; }

    // A line break: ends the line when it has units, else does nothing.
    void lineBreak()
    {
        const uint32_t n = length_ - lineStart_;
        if (n == 0)
            return;
        if (n <= kHeadingLimit)
            chapters_.showLine(base_ + lineStart_, n, int(lineStart_));
        base_[length_++] = u'\n';
        lineStart_ = length_;
    }

    // Where the line being decoded starts: the units before it are whole
    // lines.
    uint32_t lineStart() const { return lineStart_; }

private:
    ChapterMgr& chapters_;
    char16_t* base_;
    uint32_t length_ = 0;
    uint32_t lineStart_ = 0;
};

// Scans bytes of a GB18030, Big5 or UTF-8 book; returns how many trailing
// bytes of a cut sequence are left for the next block.
uint32_t scanBytes(Encoding encoding, const uint8_t* p, const uint8_t* end, bool final, LineSink& sink)
{
    const auto decode = encoding == Encoding::Utf8   ? io::decodeUtf8
                        : encoding == Encoding::Big5 ? io::decodeBig5
                                                     : io::decodeGb18030;
    while (p < end) {
        if (*p == 0x0D || *p == 0x0A) {
            sink.lineBreak();
            ++p;
            continue;
        }
        char16_t* out = sink.cursor();
        p = decode(p, end, out, true, final);
        sink.advanceTo(out);
        if (p < end && *p != 0x0D && *p != 0x0A)
            return uint32_t(end - p); // cut by the block's end
    }
    return 0;
}

// Scans UTF-16 units; returns 1 when an odd byte is left over.
uint32_t scanUnits(bool bigEndian, const uint8_t* p, const uint8_t* end, LineSink& sink)
{
    const int hi = bigEndian ? 0 : 1;
    for (; end - p >= 2; p += 2) {
        const char16_t u = char16_t(p[hi] << 8 | p[1 - hi]);
        if (u == 0x0D || u == 0x0A)
            sink.lineBreak();
        else
            sink.put(u);
    }
    return uint32_t(end - p);
}

} // namespace

// What one load decodes: the file, the encoding, where the units go. The
// window's thread prepares it; decodeFile runs it on the worker (or at once).
struct BookText::LoadJob {
    io::CFileW ownFile; // the file of a background load
    io::CFileW* file = &ownFile;
    Encoding encoding = Encoding::Gb18030;
    int64_t size = 0;
    char16_t* base = nullptr;
    ChapterMgr* chapters = nullptr;

    std::shared_ptr<LoadGate> gate;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    // Units of whole lines in the buffer; the units before it are final.
    std::atomic<uint32_t> lines{0};
    // The same for readers on other threads, who may outlive the job.
    std::shared_ptr<GrowingText> growth = std::make_shared<GrowingText>();
    std::atomic<int64_t> bytesRead{0};
    // Set before ended.
    uint32_t length = 0;
    uint64_t replacements = 0;
    std::thread worker;

    // How the chapter list is built (OpenOptions).
    std::shared_ptr<const ChapterPlan> plan;
    // The final chapter list, and why the rules built none (set before ended).
    ChapterEntries list;
    bs::wstring message;
    // A list of the chapters found so far, for the window to take.
    std::mutex partMutex;
    ChapterEntries partList;
    bool partListReady = false;
    // On the worker: where the next such list is made (none: never), and
    // how long the last one was.
    int64_t nextListAt = INT64_MAX;
    uint32_t lastListCount = 0;
};

namespace {

// The kinds that may win a list shown while the book loads: under the smart
// rules, only the numbered headings that the final list is all but sure to
// hold, so that the list does not show lines it will drop.
int partListKinds(const BookText::LoadJob& job)
{
    if (job.plan && job.plan->rules.kind == ChapterRules::Smart)
        return ChapterMgr::kNumberedKinds;
    return ~0;
}

// On the worker: offers the window a list of the chapters found so far, once
// the part read has doubled since the last one. The basic candidates stay for
// the lines to come.
void offerPartList(BookText::LoadJob& job)
{
    const int64_t read = job.bytesRead.load(std::memory_order_relaxed);
    // The whole book read: the final list comes next.
    if (read < job.nextListAt || read >= job.size)
        return;
    job.nextListAt = read * 2;
    ChapterEntries list = job.chapters->basicList(true, partListKinds(job));
    // The same count is the same list: the lines read since added none.
    if (list.count() == job.lastListCount)
        return;
    job.lastListCount = list.count();
    const std::lock_guard<std::mutex> lock(job.partMutex);
    job.partList = std::move(list);
    job.partListReady = true;
}

// On the worker, once the text is read: the chapter list under the job's
// rules, built on the whole text.
void buildFinalList(BookText::LoadJob& job)
{
    {
        // A list not taken yet is not worth its memory now.
        const std::lock_guard<std::mutex> lock(job.partMutex);
        job.partList = ChapterEntries();
        job.partListReady = false;
    }
    ChapterMgr& chapters = *job.chapters;
    const char16_t* text = job.base;
    const uint32_t n = job.length;
    if (!job.plan || job.plan->rules.kind == ChapterRules::Basic) {
        job.list = chapters.basicList(false);
        return;
    }
    if (job.plan->rules.kind == ChapterRules::Smart) {
        job.list = chapters.smartList(text, n, &job.plan->families, nullptr, &job.cancelled);
        return;
    }
    // A rule of one's own; the basic list stands when it builds none.
    job.list = chapters.basicList(false);
    ChapterEntries custom;
    ChapterJob control;
    control.cancel = &job.cancelled;
    bs::wstring message;
    if (buildChapters(text, n, job.plan->rules, custom, message, control) == ChapterBuild::Built)
        job.list = std::move(custom);
    else if (!job.cancelled.load(std::memory_order_relaxed))
        job.message = message;
}

// Reads the job's file block by block into its buffer. Publishes the whole
// lines decoded after each block, and stops early when cancelled.
void decodeFile(BookText::LoadJob& job)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockSize + 4]);
    LineSink sink(job.base, *job.chapters);
    const Encoding encoding = job.encoding;
    uint64_t replacements = 0;
    uint32_t carry = 0;
    int64_t left = job.size;
    while (left > 0) {
        if (job.cancelled.load(std::memory_order_relaxed))
            break;
        if (job.gate && !job.gate->pass(job.size - left, job.cancelled))
            break;
        const uint32_t want = left < kBlockSize ? uint32_t(left) : kBlockSize;
        const uint32_t got = job.file->read(block.get() + carry, want);
        left -= want;
        const uint32_t before = sink.length();
        // A short read means the file ended early: nothing more will come.
        const bool final = left <= 0 || got < want;
        const uint8_t* begin = block.get();
        const uint8_t* end = begin + carry + got;
        uint32_t rest;
        if (isUtf16(encoding))
            rest = scanUnits(encoding == Encoding::Utf16BE, begin, end, sink);
        else
            rest = scanBytes(encoding, begin, end, final, sink);
        // Counted while the block's units are still in the cache.
        replacements += io::countReplacements(job.base + before, sink.length() - before);
        std::memmove(block.get(), end - rest, rest);
        carry = rest;
        job.bytesRead.store(job.size - left, std::memory_order_relaxed);
        job.lines.store(sink.lineStart(), std::memory_order_release);
        job.growth->units.store(sink.lineStart(), std::memory_order_release);
        // After the lines: the window that takes the list then sees lines
        // that hold every heading of it.
        offerPartList(job);
        if (got < want)
            break;
    }
    // The last line of a file without a final line break is a line too.
    sink.lineBreak();
    job.length = sink.length();
    job.replacements = replacements;
    // Terminated here: the chapter rules read the text as a string. The
    // window shows the whole text while they work.
    job.base[job.length] = 0;
    job.lines.store(sink.length(), std::memory_order_release);
    job.growth->units.store(sink.length(), std::memory_order_release);
    job.growth->complete.store(true, std::memory_order_release);
    // A gate also holds the load before its chapter list, once the text is
    // all there.
    const bool held = job.gate && !job.gate->pass(job.size, job.cancelled);
    if (!held && !job.cancelled.load(std::memory_order_relaxed))
        buildFinalList(job);
    job.ended.store(true, std::memory_order_release);
}

} // namespace

// Here, where a load job is a whole type.
BookText::BookText(ChapterMgr& chapters) : chapters_(&chapters) { chapters.attachText(&text); }

BookText::~BookText()
{
    cancelLoad();
    chapters_->attachText(nullptr);
}

void BookText::prepareLoad(LoadJob& job)
{
    ChapterMgr& chapters = *chapters_;
    // The list of the book being left names spans of the text replaced now.
    chapters.discardLoad();
    chapterMessage_.clear();

    int64_t size = job.file->size();
    if (size < 0 || size >= kMaxFileSize)
        size = 0;
    // One unit per byte, one more for a last line without a break, and the
    // terminator.
    // Emptied first, so that resizing copies nothing of the previous book.
    text.clear();
    text.setCapacity(uint32_t(size) + 2);
    adviseLargePages(text.data(), (uint64_t(size) + 2) * sizeof(char16_t));
    // A forced code holds even for an empty file.
    job.encoding = Encoding::Gb18030;
    if (openOptions.encoding)
        job.encoding = *openOptions.encoding;
    else if (size > 0)
        job.encoding = book::detectFileEncoding(*job.file);
    // Known before the first page.
    loadedEncoding_ = job.encoding;
    job.size = size;
    job.base = text.data();
    job.chapters = &chapters;
    job.plan = openOptions.chapters;
}

void BookText::completeLoad(LoadJob& job)
{
    text.setLength(job.length);
    replacementCount_ = uint32_t(job.replacements);
    chapterMessage_ = job.message;
    installChapters(*chapters_, std::move(job.list));
}

bool BookText::load()
{
    if (!file.isOpen())
        return false;
    LoadJob job;
    job.file = &file;
    prepareLoad(job);
    decodeFile(job);
    completeLoad(job);
    return true;
}

bool BookText::startOpening(const bs::wstring& newPath)
{
    // The book being left is announced first, also when the same book is
    // reopened (its saved place is then found again once it is loaded) and
    // when the new one cannot be opened (its place is saved all the same).
    if (observer_)
        observer_->leavingBook(*this);
    auto job = std::make_unique<LoadJob>();
    // The book on screen stays as it is, still loading if it was, when the
    // new one cannot be opened.
    if (!job->ownFile.open(io::CFileW::ModeRead, newPath) || job->ownFile.size() >= kMaxFileSize) {
        // A forced encoding was chosen for this book alone.
        openOptions = OpenOptions();
        return false;
    }
    const OpenOptions options = openOptions;
    cancelLoad();
    openOptions = options;
    if (observer_)
        observer_->bookOpening(*this, newPath);
    setNames(newPath);
    prepareLoad(*job);
    std::shared_ptr<LoadGate> gate = std::move(openOptions.gate);
    // They held for this book alone.
    openOptions = OpenOptions();
    job_ = std::move(job);
    if (job_->size < kBackgroundLoadBytes) {
        // Read in the time of a frame: loaded here and now.
        decodeFile(*job_);
        pollLoad();
    } else {
        job_->gate = std::move(gate);
        job_->nextListAt = kFirstListBytes;
        job_->worker = std::thread([job = job_.get()] {
            // The window's thread goes first: it shows the pages meanwhile.
            platform::lowerThreadPriority();
            decodeFile(*job);
        });
    }
    return true;
}

bool BookText::pollLoad()
{
    if (!job_)
        return false;
    LoadJob& job = *job_;
    if (job.ended.load(std::memory_order_acquire)) {
        if (job.worker.joinable())
            job.worker.join();
        completeLoad(job);
        job_.reset();
        if (observer_)
            observer_->bookLoaded(*this);
        return false;
    }
    // The list first: the lines read after it hold its headings.
    ChapterEntries partList;
    bool listed = false;
    {
        const std::lock_guard<std::mutex> lock(job.partMutex);
        if (job.partListReady) {
            partList = std::move(job.partList);
            job.partListReady = false;
            listed = true;
        }
    }
    const uint32_t lines = job.lines.load(std::memory_order_acquire);
    bool grew = listed;
    if (lines > text.length()) {
        // The worker writes past this point meanwhile: no terminator here.
        text.showPrefix(lines);
        grew = true;
    }
    if (listed)
        chapters_->setChapters(std::move(partList), false);
    if (grew && observer_)
        observer_->bookPartLoaded(*this);
    return true;
}

void BookText::finishLoading()
{
    if (!job_)
        return;
    if (job_->worker.joinable())
        job_->worker.join();
    pollLoad();
}

void LoadGate::allow(int64_t bytes)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        bytes_ = bytes;
    }
    allowed_.notify_all();
}

bool LoadGate::pass(int64_t from, const std::atomic<bool>& cancelled)
{
    std::unique_lock<std::mutex> lock(mutex_);
    allowed_.wait(lock, [&] { return from < bytes_ || cancelled.load(std::memory_order_relaxed); });
    return !cancelled.load(std::memory_order_relaxed);
}

void LoadGate::wake()
{
    // Under the lock: a load about to wait cannot miss it.
    {
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    allowed_.notify_all();
}

void BookText::cancelLoad()
{
    if (!job_)
        return;
    job_->cancelled.store(true, std::memory_order_relaxed);
    if (job_->gate)
        job_->gate->wake();
    if (job_->worker.joinable())
        job_->worker.join();
    job_.reset();
    // What the cancelled load found and decoded goes with it.
    chapters_->discardLoad();
    text.clear();
    title.clear();
    fileName.clear();
    path.clear();
    openOptions = OpenOptions();
}

std::shared_ptr<const GrowingText> BookText::growingText() const
{
    if (!job_)
        return nullptr;
    return job_->growth;
}

double BookText::loadedShare() const
{
    if (!job_ || job_->size <= 0)
        return 1.0;
    return double(job_->bytesRead.load(std::memory_order_relaxed)) / double(job_->size);
}
