// fuzz-seeds OUTDIR: writes the seed corpus of every fuzz target into
// OUTDIR/<target>/. The data files are written by the reader's own savers;
// the books are slices of the real test books in their own encodings and in
// UTF-16, and small fixtures of the loader's and chapter detection's edge
// cases, and the typeset layout's cases.

#include "LayoutInput.h"
#include "LoaderInput.h"
#include "TestUtil.h"
#include "TypesetInput.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/bs/Path.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "render/ShownParagraph.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "store/BookFile.h"
#include "store/BookList.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"
#include "store/ReplaceRulesFile.h"
#include "store/ScriptExceptionsFile.h"
#include "store/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using fuzz::theReader;

namespace fs = std::filesystem;

namespace {

const char* const kBooks[] = {"aqzhengzhuan_pg25332.txt", "chaolinbitan_utf8bom.txt", "hongloumeng_pg24264.txt",
                              "jingshitongyan_pg24141.txt", "xiyouji_gb18030.txt"};
constexpr size_t kSliceBytes = 4096;

fs::path outRoot;
fs::path scratch; // the data root the savers write into

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void seed(const char* target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = outRoot / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string utf16le(const bs::wstring& s)
{
    std::string out;
    for (uint32_t i = 0; i < s.length(); ++i) {
        out += char(s[i] & 0xFF);
        out += char(s[i] >> 8);
    }
    return out;
}

void releaseAll()
{
    fuzz::currentReader().reset();
    platform::setDataRoot(io::utf8ToWideString(scratch.c_str()));
}

// Loads a book with the reader's loader: its text and chapters.
bool loadBook(const fs::path& path)
{
    releaseAll();
    BookText& book = theReader().book();
    if (!book.file.open(io::CFileW::ModeRead, io::utf8ToWideString(path.c_str())))
        return false;
    book.load();
    book.file.close();
    return true;
}

void loaderSeeds(const fs::path& books)
{
    using fuzz::loaderMode;
    for (const char* name : kBooks) {
        const std::string bytes = readAll(books / name);
        if (bytes.empty())
            continue;
        const std::string stem = fs::path(name).stem();
        const std::string head = bytes.substr(0, kSliceBytes);
        const std::string middle = bytes.substr(bytes.size() / 2, kSliceBytes);
        seed("fuzz_loader", stem + "-head", std::string(1, char(loaderMode(0, false, 0))) + head);
        seed("fuzz_loader", stem + "-middle", std::string(1, char(loaderMode(0, false, 0))) + middle);
        seed("fuzz_loader", stem + "-utf8", std::string(1, char(loaderMode(1, false, 0))) + head);
        seed("fuzz_loader", stem + "-straddle", std::string(1, char(loaderMode(0, true, 5))) + middle);
        // The same text as UTF-16, with its mark and forced.
        if (loadBook(books / name)) {
            const bs::wstring text = theReader().book().text.substr(0, kSliceBytes / 2);
            const std::string le = utf16le(text);
            seed("fuzz_loader", stem + "-utf16le-mark",
                 std::string(1, char(loaderMode(0, false, 0))) + "\xFF\xFE" + le);
            seed("fuzz_loader", stem + "-utf16le-forced", std::string(1, char(loaderMode(2, true, 6))) + le);
            std::string be = le;
            for (size_t i = 0; i + 1 < be.size(); i += 2)
                std::swap(be[i], be[i + 1]);
            seed("fuzz_loader", stem + "-utf16be-mark",
                 std::string(1, char(loaderMode(0, false, 0))) + "\xFE\xFF" + be);
            seed("fuzz_loader", stem + "-utf16be-detected", std::string(1, char(loaderMode(0, true, 2))) + be);
            // And as Big5, detected and forced.
            const std::string big5 = testutil::convertText("BIG5-HKSCS", "UTF-8", io::wideToUtf8(text), true);
            seed("fuzz_loader", stem + "-big5", std::string(1, char(loaderMode(0, false, 0))) + big5);
            seed("fuzz_loader", stem + "-big5-forced", std::string(1, char(loaderMode(6, true, 3))) + big5);
        }
    }
    // Line breaks of every kind, blank lines, a line of spaces, a last line
    // without a break, and headings around the 36-unit limit.
    const std::string fixture = "第一章\r\n  \r\n\r\n正文\n\r第二章 开端\r\r" + std::string(35, 'x') + "\n" +
                                std::string(36, 'y') + "\n三、标题\n第三章";
    seed("fuzz_loader", "fixture-gb18030",
         std::string(1, char(loaderMode(0, false, 0))) + testutil::toGb18030(fixture));
    seed("fuzz_loader", "fixture-utf8-mark", std::string(1, char(loaderMode(0, false, 0))) + "\xEF\xBB\xBF" + fixture);
    seed("fuzz_loader", "fixture-unknown-code",
         std::string(1, char(loaderMode(5, true, 1))) + testutil::toGb18030(fixture));
    seed("fuzz_loader", "empty", std::string(1, char(loaderMode(0, false, 0))));
}

void chapterSeeds(const fs::path& books)
{
    const char* const lines[] = {"第一章 开端",
                                 "第 一 章",
                                 "第一  章",
                                 "第一百二十三万四千章",
                                 "第九百九十九章",
                                 "第一卷 第一章",
                                 "章第一章",
                                 "序章",
                                 "第章",
                                 "1、开端",
                                 "12.开端",
                                 "1234567890.开端",
                                 "\xEF\xBB\xBF第一章",
                                 "三丶标题",
                                 "第五回",
                                 "第八集",
                                 "十回",
                                 "　　第二章　優　勝　記　略",
                                 "斗他頑耍一回，又帶"};
    std::string all;
    for (const char* line : lines)
        all += utf16le(io::utf8ToWideString(line)) + utf16le(u"\n");
    seed("fuzz_chapters", "edge-cases", all);
    for (const char* name : kBooks) {
        if (!loadBook(books / name))
            continue;
        std::string titles;
        const auto& chapters = theReader().chapters().chapterList();
        for (uint32_t i = 0; i < chapters.count() && i < 40; ++i)
            titles += utf16le(theReader().chapters().title(i)) + utf16le(u"\n");
        seed("fuzz_chapters", fs::path(name).stem().string() + "-titles", titles);
    }
}

// Whole texts for the chapter rules: the heads of the real books, small
// books of the smart rules' cases, and first lines that are custom rules.
void chapterRuleSeeds(const fs::path& books)
{
    for (const char* name : kBooks)
        if (loadBook(books / name))
            seed("fuzz_chapter_rules", fs::path(name).stem().string() + "-head",
                 utf16le(theReader().book().text.substr(0, kSliceBytes)));
    const char* const texts[] = {
        "目录\n第一章 开端\n第二章 风起\n第三章 云涌\n第一章 开端\n　　正文。\n第二章 风起\n　　正文。\n第三章 云涌\n",
        "序\n　　正文。\n第一部\n第一章\n　　正文。\n附录\n第二章\n------\n第二章\n第二部\n第一章\n后记\n",
        "學而第一\n1. 子曰學而時習之\n2. 有子曰\n為政第二\n1. 子曰\n卷一 ◎题目\nChapter IV\n",
        "^第.+章$\n第一章\n正文第二章的话\n第二章\n",
        "(a+)+$\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\n",
        "第(.+章\n第一章\n",
        "\n\n第一章\n\n",
        "一\n　　正文。\n二\n　　正文。\n- 3 -\n001 重生\n",
    };
    for (size_t i = 0; i < sizeof texts / sizeof *texts; ++i)
        seed("fuzz_chapter_rules", "case-" + std::to_string(i), utf16le(io::utf8ToWideString(texts[i])));
}

void layoutSeeds(const fs::path& books)
{
    fuzz::LayoutHeader page;
    page.clientWidth = 400;
    page.clientHeight = 300;
    page.margin = 8;
    page.lineSpacing = -1;
    page.fontHeight = 20;
    page.wideWidth = 16;
    for (uint8_t& w : page.narrowWidths)
        w = 8;
    page.moves = {fuzz::MoveNext,     fuzz::MoveNext,     fuzz::MovePrevious,
                  fuzz::MovePrevious, fuzz::MovePrevious, uint8_t(fuzz::MoveJump | 30 << 3),
                  fuzz::MoveNext,     fuzz::MovePrevious, uint8_t(fuzz::MoveResize | 5 << 3),
                  fuzz::MovePrevious};
    fuzz::LayoutHeader narrow = page;
    narrow.clientWidth = 60; // lineWidth 44: a glyph of 50 never fits
    narrow.wideWidth = 50;
    narrow.lineSpacing = 0;
    narrow.narrowWidths[3] = 0;
    fuzz::LayoutHeader wide = page;
    wide.clientWidth = 3000;
    for (uint8_t& w : wide.narrowWidths)
        w = 1;
    wide.pageStart = 100;
    for (const char* name : kBooks) {
        if (!loadBook(books / name))
            continue;
        const std::string stem = fs::path(name).stem();
        const std::string text = utf16le(theReader().book().text.substr(0, 1500));
        seed("fuzz_layout", stem + "-page", fuzz::layoutHeaderBytes(page) + text);
        seed("fuzz_layout", stem + "-narrow", fuzz::layoutHeaderBytes(narrow) + text);
        seed("fuzz_layout", stem + "-wide", fuzz::layoutHeaderBytes(wide) + text);
    }
    // Line feeds in a row, 0x0000 units, and a last line without a line feed.
    static const char16_t odd[] = u"ab\n\n\ncd\0\0ef\n\n国国国国国国国国国国国国国国\nxyz";
    seed("fuzz_layout", "odd-text", fuzz::layoutHeaderBytes(page) + utf16le(bs::wstring(odd, sizeof odd / 2 - 1)));
}

// Pages of the real books under 推荐排版 and other choices, 紅樓夢's
// hard-wrapped lines joined, two books in another script, and fixtures of
// blank lines, headings, surrogate pairs, closing punctuation (a mark at the
// very start of a line, marks in a row, a mark that may hang) and a paragraph
// longer than a piece of the typeset layout.
void typesetSeeds(const fs::path& books)
{
    using namespace fuzz;
    TypesetHeader page;
    page.page.clientWidth = 400;
    page.page.clientHeight = 300;
    page.page.margin = 16; // a mark of 16 hangs
    page.page.lineSpacing = -1;
    page.page.fontHeight = 20;
    page.page.wideWidth = 16;
    for (uint8_t& w : page.page.narrowWidths)
        w = 8;
    page.page.moves = {
        typesetMove(TypesetNext),          typesetMove(TypesetNext),          typesetMove(TypesetPrevious),
        typesetMove(TypesetPrevious),      typesetMove(TypesetLineStart, 31), typesetMove(TypesetNext),
        typesetMove(TypesetPrevious),      typesetMove(TypesetForget),        typesetMove(TypesetPrevious),
        typesetMove(TypesetLineStart, 63), typesetMove(TypesetPrevious),      typesetMove(TypesetNext)};
    page.options = TypesetOptions::recommended();
    TypesetHeader joined = page; // every line joined, two lines between paragraphs, no hanging
    joined.options.join = TypesetOptions::JoinOn;
    joined.options.paragraphSpacing = TypesetOptions::kMaxParagraphSpacing;
    joined.options.indentEms = 4;
    joined.page.margin = 4;
    TypesetHeader narrow = page; // three characters a line, marks moving down
    narrow.page.clientWidth = 60;
    narrow.page.margin = 6;
    narrow.page.lineSpacing = 2;
    narrow.options.indentEms = 1;
    TypesetHeader asFile = page; // the file's indent, spacing only
    asFile.options = TypesetOptions();
    asFile.options.paragraphSpacing = 7;
    asFile.page.pageStart = 700;
    TypesetHeader two = page; // two pages side by side, as wide as two narrow ones
    two.page.clientWidth = 700;
    two.twoPages = true;
    TypesetHeader scroll = page; // scrolled down and up by the moves
    scroll.scroll = true;
    TypesetHeader vertical = page; // columns right to left
    vertical.vertical = true;
    for (const char* name : kBooks) {
        if (!loadBook(books / name))
            continue;
        const std::string stem = fs::path(name).stem();
        const std::string text = utf16le(theReader().book().text.substr(0, 1500));
        seed("fuzz_typeset", stem + "-recommended", typesetHeaderBytes(page) + text);
        seed("fuzz_typeset", stem + "-joined", typesetHeaderBytes(joined) + text);
        seed("fuzz_typeset", stem + "-narrow", typesetHeaderBytes(narrow) + text);
        seed("fuzz_typeset", stem + "-as-file", typesetHeaderBytes(asFile) + text);
        seed("fuzz_typeset", stem + "-two-pages", typesetHeaderBytes(two) + text);
        seed("fuzz_typeset", stem + "-scroll", typesetHeaderBytes(scroll) + text);
        seed("fuzz_typeset", stem + "-vertical", typesetHeaderBytes(vertical) + text);
    }
    // 紅樓夢 is hard-wrapped at about 36 characters, commas at line starts:
    // judged so on a longer stretch, and shown simplified.
    if (loadBook(books / "hongloumeng_pg24264.txt")) {
        const bs::wstring& text = theReader().book().text;
        const std::string stretch = utf16le(text.substr(text.length() / 2, 6000));
        seed("fuzz_typeset", "hongloumeng-wrapped", typesetHeaderBytes(page) + stretch);
        TypesetHeader simplified = page;
        simplified.script = Script::Simplified;
        seed("fuzz_typeset", "hongloumeng-simplified", typesetHeaderBytes(simplified) + utf16le(text.substr(0, 2000)));
    }
    if (loadBook(books / "xiyouji_gb18030.txt")) {
        TypesetHeader taiwan = narrow;
        taiwan.script = Script::TraditionalTaiwan;
        seed("fuzz_typeset", "xiyouji-taiwan",
             typesetHeaderBytes(taiwan) + utf16le(theReader().book().text.substr(0, 1500)));
    }
    using namespace std::string_literals; // u"..."s keeps U+0000
    const std::u16string fixtures[] = {
        // Headings, blank and blank-only lines, a carriage return, U+0000.
        u"第一章 开端\n\n　　甲乙丙丁，戊己庚辛。\n\n\n  \t　\n第二章 风起\r\n　　子丑寅卯\0辰巳\n\n"s,
        // Hard-wrapped lines, a comma at a line start, Latin words across a
        // line feed, a heading in between.
        u"第一回 甄士隱夢幻識通靈\n　　此開卷第一回也。作者自云：曾歷過一番夢幻之後\n，故將真事隱去，而借通靈說此\n"
        u"石頭記一書也，故曰甄士隱云云。但書中所記何事何人\n？自己又云：今風塵碌碌，一事無成，忽念及當日\nhello\n"
        u"world\n第二回 賈夫人仙逝揚州城\n卻說封肅因聽見公差傳喚，忙出來陪笑啟問。\n",
        // Surrogate pairs where lines break, marks in a row, a blank before
        // a mark, a line of marks.
        u"𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋𠀌𠀍𠀎𠀏𠀐𠀑𠀒𠀓𠀔𠀕𠀖𠀗𠀘𠀙，𠀚\n"
        u"一二三四五六七八九十一二三四五六七八九十一二三四。」』”……\n"
        u"一二三四五六七八九十一二三四五六七八九十一二三四　，五\n"
        u"，，，，，，，，，，，，，，，，，，，，，，，，，，，，，，，，，，\n"
        u"「你说什么？」他问道：「我不知道！」（注：此处有误）《书名》【注释】\n",
        // Phrases that change length in Taiwan's script.
        u"那個人說：用户的头发很干燥，方便面和软件都在内存里。\n",
    };
    for (size_t i = 0; i < sizeof fixtures / sizeof *fixtures; ++i) {
        const std::string text = utf16le(bs::wstring(fixtures[i].data(), uint32_t(fixtures[i].size())));
        const std::string stem = "fixture-" + std::to_string(i);
        seed("fuzz_typeset", stem, typesetHeaderBytes(page) + text);
        seed("fuzz_typeset", stem + "-narrow", typesetHeaderBytes(narrow) + text);
        seed("fuzz_typeset", stem + "-joined", typesetHeaderBytes(joined) + text);
    }
    TypesetHeader taiwan = narrow;
    taiwan.script = Script::TraditionalTaiwan;
    const std::u16string& phrases = fixtures[sizeof fixtures / sizeof *fixtures - 1];
    seed("fuzz_typeset", "phrases-taiwan",
         typesetHeaderBytes(taiwan) + utf16le(bs::wstring(phrases.data(), uint32_t(phrases.size()))));
    // Paragraphs longer than a piece (4096 units): a comma, or a surrogate
    // pair, where the second piece begins.
    for (const char16_t* at : {u"，", u"\U00020000"}) {
        std::u16string paragraph;
        for (int i = 0; i < ShownParagraph::kPieceUnits - (at[1] ? 1 : 0); ++i)
            paragraph += char16_t(u'一' + i % 40);
        paragraph += at;
        paragraph += u"甲乙丙丁\n第二章\n";
        seed("fuzz_typeset", at[1] ? "long-paragraph-pair" : "long-paragraph-comma",
             typesetHeaderBytes(page) + utf16le(bs::wstring(paragraph.data(), uint32_t(paragraph.size()))));
    }
}

// The bytes a saver left in the scratch data root.
std::string saved(const char* relativePath) { return readAll(scratch / relativePath); }

void dataFileSeeds()
{
    releaseAll();
    theReader().saveSettingsFile();
    seed("fuzz_settings", "defaults", saved("bkcache/sys.cfg"));
    PageRenderer& r = theReader().renderer();
    r.margin = 30;
    r.lineSpacing = 6;
    r.textColor = 0x00336699;
    r.backColor = 0x00F0F0F0;
    r.windowTitle = io::utf8ToWideString("我的书房");
    r.bodyFont.setFaceName(u"Noto Sans CJK SC");
    theReader().config().nightMode = 1;
    theReader().saveSettingsFile();
    seed("fuzz_settings", "custom", saved("bkcache/sys.cfg"));

    releaseAll();
    theReader().shelf().saveBookList();
    seed("fuzz_booklist", "empty", saved("booklist.cfg"));
    BookList& list = theReader().shelf();
    list.addToFavourites(io::utf8ToWideString("/books/西游记.txt"));
    list.addToFavourites(io::utf8ToWideString("/books/a.txt"));
    for (const char* path : {"/books/红楼梦.txt", "/books/b.txt", "/home/reader/c"})
        list.addToHistory(bs::fileTitle(io::utf8ToWideString(path)), bs::fileName(io::utf8ToWideString(path)),
                          io::utf8ToWideString(path));
    list.saveBookList();
    seed("fuzz_booklist", "lists", saved("booklist.cfg"));

    for (int position : {0, 12345, -1}) {
        releaseAll();
        theReader().book().path = io::utf8ToWideString("/books/小说.txt");
        theReader().renderer().pageStart = position;
        theReader().renderer().pageEnd = 1;
        theReader().saveReadingState();
        const std::string name = io::wideToUtf8(cacheFileName(theReader().book().path)) + ".bst";
        seed("fuzz_readingstate", "position" + std::to_string(position), readAll(scratch / "bkcache" / name));
    }

    {
        // A per-book file with every record, and a reading-time file.
        const bs::wstring book = io::utf8ToWideString("/books/小说.txt");
        BookFileData data;
        data.encoding = Encoding::Big5;
        data.chapterRule = 2;
        data.chapterPattern = io::utf8ToWideString("^第");
        Bookmark mark;
        mark.offset = 120;
        mark.time = 1700000000;
        mark.chapter = io::utf8ToWideString("第一回");
        mark.excerpt = io::utf8ToWideString("话说天下大势");
        data.addBookmark(mark);
        mark.name = io::utf8ToWideString("书签");
        data.addBookmark(mark);
        saveBookFile(book, data);
        const std::string name = io::wideToUtf8(cacheFileName(book)) + ".bkf";
        seed("fuzz_bookfile", "bookmarks", readAll(scratch / "bkcache" / name));
        ReadingStats stats;
        stats.add(cacheFileName(book), 90000, 1200, 19700);
        saveReadingStats(stats);
        seed("fuzz_bookfile", "readstats", readAll(scratch / "readstats.cfg"));
    }

    {
        // The reader's script exceptions: one of each length change.
        std::vector<ScriptException> own = {
            {Script::TraditionalTaiwan, u"周末", u"周末"},
            {Script::TraditionalHongKong, u"方便面", u"麵"},
            {Script::Simplified, u"乾乾", u"乾乾乾"},
        };
        saveScriptExceptions(own);
        seed("fuzz_phrases", "entries", readAll(scratch / "phrases.cfg"));
    }
    // The suggested replacement rules, and a few of a reader's own.
    releaseAll();
    saveReplaceRules(suggestedRules());
    seed("fuzz_replace_rules", "suggested", saved("replace.cfg"));
    ReplaceRule plain;
    plain.pattern = io::utf8ToWideString("求月票");
    plain.scope = io::utf8ToWideString("斗破");
    ReplaceRule groups;
    groups.pattern = io::utf8ToWideString("(甲)(乙)");
    groups.replacement = io::utf8ToWideString("$2$1");
    groups.isRegex = true;
    groups.order = 1;
    saveReplaceRules({plain, groups});
    seed("fuzz_replace_rules", "own", saved("replace.cfg"));

    // Records: empty, wide "ab", narrow bytes, and a count past the end.
    const std::string records = std::string("\x02", 1) + std::string("\0\0\0\0", 4) +
                                std::string("\x02\0\0\0a\0b\0", 8) + std::string("\x03\0\0\0xyz", 7) +
                                std::string("\xFF\xFF\xFF\x7F", 4);
    seed("fuzz_readstring", "records", records);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds OUTDIR\n");
        return 2;
    }
    outRoot = argv[1];
    fs::remove_all(outRoot);
    fs::create_directories(outRoot);
    scratch = outRoot / "scratch";
    fs::create_directories(scratch);
    const fs::path books = PAIVO_TESTDATA_DIR;
    loaderSeeds(books);
    chapterSeeds(books);
    chapterRuleSeeds(books);
    layoutSeeds(books);
    typesetSeeds(books);
    dataFileSeeds();
    releaseAll();
    platform::setDataRoot(bs::wstring());
    fs::remove_all(scratch);
    return 0;
}
