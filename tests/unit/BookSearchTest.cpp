// The search of the book on screen: reports taken only from the current
// search, steps from hit to hit from the page on screen (a hit off the page a
// jump the way back returns from, one on it leaving the page as it is),
// waiting while the hit is not known yet, going around at the ends, and a new
// book forgetting the hits.

#include "FakeWindow.h"
#include "RenderFixture.h"

#include "book/ReplaceRules.h"
#include "session/BookSearch.h"
#include "session/ReadingSession.h"

#include <mutex>

using testutil::FakeWindow;
using testutil::W;
using testutil::writeFile;

namespace {

class BookSearchTest : public testutil::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        endReader();
    }
    void TearDown() override
    {
        theReader().search().clear();
        endReader();
        RenderFixture::TearDown();
    }

    // Searches the book for query and takes every report, as the window
    // does once they are posted back to it.
    static void searchAll(const char* query, const SearchOptions& options = SearchOptions())
    {
        std::mutex lock;
        std::vector<Searcher::Report> reports;
        ASSERT_TRUE(theReader().search().start(W(query), options, [&](Searcher::Report& r) {
            std::lock_guard<std::mutex> hold(lock);
            reports.push_back(std::move(r));
        }));
        theReader().search().wait();
        for (Searcher::Report& r : reports)
            EXPECT_TRUE(theReader().search().take(r));
        EXPECT_FALSE(theReader().search().running());
    }

    static std::vector<uint32_t> offsets()
    {
        std::vector<uint32_t> out;
        for (const SearchHit& h : theReader().search().hits())
            out.push_back(h.offset);
        return out;
    }

    // Hit i is the current one and the page on screen holds it, laid out
    // from the start of its line, or from `from` (a page that showed it).
    static void expectOnPage(uint32_t i, int from = -1)
    {
        const PageRenderer& r = theReader().renderer();
        const int at = int(theReader().search().hits()[i].offset);
        EXPECT_EQ(theReader().search().current(), int(i));
        EXPECT_LE(r.pageStart, at);
        EXPECT_LT(at, r.pageEnd);
        EXPECT_EQ(r.pageStart, from >= 0 ? from : r.lineStartAt(at)) << "hit " << i;
    }
};

// Forty paragraphs of 12 characters; 孙悟空 in paragraphs 3, 4 (twice),
// 20 and 37. Ten characters a line, three lines a page.
std::u16string fortyParagraphs()
{
    std::u16string text;
    for (int p = 0; p < 40; ++p) {
        std::u16string para = testutil::repeat(u'字', 12);
        if (p == 3 || p == 20 || p == 37)
            para.replace(8, 3, u"孙悟空"); // wraps: 孙悟 end the first line
        if (p == 4) {
            para.replace(0, 3, u"孙悟空");
            para.replace(5, 3, u"孫悟空");
        }
        text += para + u"\n";
    }
    return text;
}

constexpr uint32_t kParagraph = 13;

} // namespace

TEST_F(BookSearchTest, ReportsOfAnotherSearchAreDropped)
{
    setBook(fortyParagraphs());
    searchAll("孙悟空");
    const std::vector<uint32_t> all = {3 * kParagraph + 8, 4 * kParagraph, 4 * kParagraph + 5, 20 * kParagraph + 8,
                                       37 * kParagraph + 8};
    EXPECT_EQ(offsets(), all);

    // A report made by the search before is not taken by the next one.
    Searcher::Report stale;
    stale.searchId = theReader().search().searchId();
    stale.hits.append(SearchHit{1, 1});
    ASSERT_TRUE(theReader().search().start(W("字字"), SearchOptions(), [](Searcher::Report&) {}));
    EXPECT_TRUE(theReader().search().hits().empty());
    EXPECT_FALSE(theReader().search().take(stale));
    theReader().search().stop();
    Searcher::Report late; // posted before the stop
    late.searchId = stale.searchId + 1;
    EXPECT_FALSE(theReader().search().take(late));

    // An invalid pattern: no search, a reason.
    SearchOptions regex;
    regex.regex = true;
    EXPECT_FALSE(theReader().search().start(W("孙("), regex, [](Searcher::Report&) {}));
    EXPECT_FALSE(theReader().search().error().empty());
    EXPECT_EQ(theReader().search().searchId(), 0u);
}

// Under replacement rules the search finds what the page shows: nothing in
// text they took out, what they put in or brought together, each hit
// covering the book's units it shows; the results pane's context is the
// shown line.
TEST_F(BookSearchTest, UnderReplacementRulesWhatIsShownIsFound)
{
    // 本书由某网首发 goes whole; 悟空 becomes 行者; 首发 in the story
    // stays.
    setBook(u"本书由某网首发\n孙悟空首发制人\n甲本书由某网首发乙\n");
    measured(dc, 400, 10);
    ReplaceRule notice, name;
    notice.pattern = W("本书由某网首发");
    name.pattern = W("悟空");
    name.replacement = W("行者");
    theReader().renderer().layout().setRules({notice, name});
    const struct {
        const char* query;
        std::vector<SearchHit> hits;
        const char* context; // of the first hit
        const char* marked;  // the hit in it
    } cases[] = {
        {"首发", {{11, 2}}, "孙行者首发制人", "首发"},  // those in the two notices are gone
        {"由某", {}, "", ""},                           //
        {"悟空", {}, "", ""},                           // replaced: not shown
        {"行者", {{9, 2}}, "孙行者首发制人", "行者"},   // what the rule put in covers what it replaced
        {"孙行", {{8, 3}}, "孙行者首发制人", "孙行者"}, // a part of a replacement, all of it
        {"甲乙", {{16, 9}}, "甲乙", "甲乙"},            // brought together, over the notice between
        {"甲本书", {}, "", ""},                         //
    };
    for (const auto& c : cases) {
        searchAll(c.query);
        const bs::array<SearchHit>& hits = theReader().search().hits();
        ASSERT_EQ(hits.count(), c.hits.size()) << c.query;
        for (uint32_t i = 0; i < hits.count(); ++i) {
            EXPECT_EQ(hits[i].offset, c.hits[i].offset) << c.query;
            EXPECT_EQ(hits[i].length, c.hits[i].length) << c.query;
        }
        if (!c.hits.empty()) {
            const HitContext context = theReader().renderer().layout().shownContext(hits[0]);
            EXPECT_EQ(context.text, W(c.context)) << c.query;
            EXPECT_EQ(context.text.substr(context.hitStart, context.hitLength), W(c.marked)) << c.query;
        }
    }
    // A regular expression, over the shown text too.
    SearchOptions regex;
    regex.regex = true;
    searchAll("行.首", regex);
    ASSERT_EQ(theReader().search().hits().count(), 1u);
    EXPECT_EQ(theReader().search().hits()[0].offset, 9u);
    EXPECT_EQ(theReader().search().hits()[0].length, 3u);
    // Without rules in force, every hit, in the book's own text.
    theReader().renderer().layout().setRules({});
    searchAll("首发");
    EXPECT_EQ(offsets(), (std::vector<uint32_t>{5, 11, 22}));
}

TEST_F(BookSearchTest, StepsGoFromThePageOnScreenAndAroundTheEnds)
{
    FakeWindow window;
    setBook(fortyParagraphs());
    PageRenderer& r = measured(dc, 160, 3);
    r.pageStart = 0;
    r.layoutPage(false);
    searchAll("孙悟空");
    BookSearch& search = theReader().search();

    // Forward from the first page: hit 0, laid out from its line; its two
    // neighbours on that page follow without moving it, then on through the
    // book.
    const int atFirst = r.lineStartAt(int(search.hits()[0].offset));
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(search.step(true), BookSearch::Step::Found);
        expectOnPage(i, i == 1 || i == 2 ? atFirst : -1);
    }
    // Past the last: around to the first; before the first: the last.
    EXPECT_EQ(search.step(true), BookSearch::Step::Found);
    expectOnPage(0);
    EXPECT_EQ(search.step(false), BookSearch::Step::Found);
    expectOnPage(4);
    EXPECT_EQ(search.step(false), BookSearch::Step::Found);
    expectOnPage(3);

    // Paged away from the current hit: the step starts from the page.
    r.pageStart = 10 * int(kParagraph);
    r.layoutPage(false);
    EXPECT_EQ(search.step(true), BookSearch::Step::Found);
    expectOnPage(3);
    r.pageStart = 10 * int(kParagraph);
    r.layoutPage(false);
    EXPECT_EQ(search.step(false), BookSearch::Step::Found);
    expectOnPage(2);

    // A step off the page is a jump: the way back returns through it. One
    // on the page is none: the way forward is still there after two.
    const int before = r.pageStart;
    EXPECT_EQ(search.step(true), BookSearch::Step::Found);
    const int atFourth = r.pageStart;
    EXPECT_NE(atFourth, before);
    EXPECT_TRUE(theReader().session().goBack());
    EXPECT_EQ(r.pageStart, before);
    EXPECT_EQ(search.step(true), BookSearch::Step::Found);
    expectOnPage(1, before);
    EXPECT_EQ(search.step(true), BookSearch::Step::Found);
    expectOnPage(2, before);
    EXPECT_TRUE(theReader().session().goForward());
    EXPECT_EQ(r.pageStart, atFourth);

    // A hit that starts on the page but ends on the next one moves it.
    r.pageStart = 2 * int(kParagraph); // 字×10 | 字字 | 字字字字字字字字孙悟, 空 below
    r.layoutPage(false);
    ASSERT_EQ(r.pageEnd, 3 * int(kParagraph) + 10);
    ASSERT_TRUE(search.goToHit(0));
    expectOnPage(0);
}

TEST_F(BookSearchTest, StepsWaitForHitsNotFoundYet)
{
    setBook(fortyParagraphs());
    PageRenderer& r = measured(dc, 160, 3);
    r.pageStart = 10 * int(kParagraph);
    r.layoutPage(false);
    BookSearch& search = theReader().search();
    // A search whose reports are made up here, to hold it half-way.
    ASSERT_TRUE(search.start(W("孙悟空"), SearchOptions(), [](Searcher::Report&) {}));
    search.wait();
    ASSERT_TRUE(search.running());
    uint32_t index = 0;
    EXPECT_EQ(search.stepTarget(true, index), BookSearch::Step::Wait);
    EXPECT_EQ(search.stepTarget(false, index), BookSearch::Step::Wait);

    Searcher::Report first;
    first.searchId = search.searchId();
    first.hits.append(SearchHit{3 * kParagraph + 8, 3});
    first.searched = 5 * kParagraph;
    ASSERT_TRUE(search.take(first));
    EXPECT_EQ(search.stepTarget(true, index), BookSearch::Step::Wait);  // nothing after the page yet
    EXPECT_EQ(search.stepTarget(false, index), BookSearch::Step::Wait); // the text up to the page is not searched

    Searcher::Report second;
    second.searchId = search.searchId();
    second.hits.append(SearchHit{20 * kParagraph + 8, 3});
    second.searched = 25 * kParagraph;
    ASSERT_TRUE(search.take(second));
    ASSERT_EQ(search.stepTarget(true, index), BookSearch::Step::Found);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(search.stepTarget(false, index), BookSearch::Step::Found);
    EXPECT_EQ(index, 0u);

    // Around the end only once the search is done; nothing found: nowhere.
    r.pageStart = 30 * int(kParagraph);
    r.layoutPage(false);
    EXPECT_EQ(search.stepTarget(true, index), BookSearch::Step::Wait);
    Searcher::Report last;
    last.searchId = search.searchId();
    last.searched = r.pageEnd + 1000;
    last.finished = true;
    ASSERT_TRUE(search.take(last));
    ASSERT_EQ(search.stepTarget(true, index), BookSearch::Step::Found);
    EXPECT_EQ(index, 0u);

    search.clear();
    EXPECT_EQ(search.stepTarget(true, index), BookSearch::Step::None);
    EXPECT_EQ(search.step(false), BookSearch::Step::None);
}

TEST_F(BookSearchTest, AnotherBookForgetsTheHits)
{
    FakeWindow window;
    writeFile(dir.file("a.txt"), "\xEF\xBB\xBF孙悟空\n");
    writeFile(dir.file("b.txt"), "\xEF\xBB\xBF孙悟空孙悟空\n");
    ASSERT_TRUE(theReader().book().openBook(dir.wfile("a.txt")));
    searchAll("孙悟空");
    ASSERT_EQ(theReader().search().hits().count(), 1u);
    const uint32_t id = theReader().search().searchId();
    ASSERT_TRUE(theReader().book().openBook(dir.wfile("b.txt")));
    EXPECT_TRUE(theReader().search().hits().empty());
    EXPECT_TRUE(theReader().search().query().empty());
    Searcher::Report late;
    late.searchId = id;
    late.hits.append(SearchHit{0, 3});
    EXPECT_FALSE(theReader().search().take(late));
    // The renderer marks the session's hits.
    const auto& decorations = theReader().renderer().decorations();
    EXPECT_NE(std::find(decorations.begin(), decorations.end(), &theReader().search().decoration()), decorations.end());
}
