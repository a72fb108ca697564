// bs containers and path functions.

#include "TestUtil.h"

#include "foundation/bs/Array.h"
#include "foundation/bs/ChunkedArray.h"
#include "foundation/bs/ListQ.h"
#include "foundation/bs/Map.h"
#include "foundation/bs/Pair.h"
#include "foundation/bs/Path.h"
#include "foundation/bs/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// Counts live instances to catch leaks and double destruction in containers.
struct Counted {
    static int live;
    int value;
    Counted(int v = 0) : value(v) { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    Counted(Counted&& o) noexcept : value(o.value) { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

} // namespace

TEST(String, EmptyAndAssignKeepTheExactSizes)
{
    bs::wstring s;
    EXPECT_EQ(s.used(), 1u);
    EXPECT_EQ(s.capacity(), 1u);
    EXPECT_EQ(s.c_str()[0], 0);

    s = u"abc";
    EXPECT_EQ(s.used(), 4u);
    EXPECT_EQ(s.capacity(), 4u);

    // Null or empty appends change nothing.
    s.append(static_cast<const char16_t*>(nullptr));
    s.append(u"");
    EXPECT_EQ(s.used(), 4u);
    EXPECT_EQ(s.capacity(), 4u);

    // Null assignment empties and keeps the buffer.
    s = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), 4u);

    // Appending one unit at a time grows exactly.
    bs::nstring n;
    for (char c : {'x', 'y', 'z'}) {
        n.append(c);
        EXPECT_EQ(n.capacity(), n.used());
    }
    EXPECT_STREQ(n.c_str(), "xyz");
}

TEST(String, SelfAssignmentAndSelfAppendAreSafe)
{
    bs::wstring s(u"ab");
    const bs::wstring& same = s;
    s = same;
    s = s.c_str();
    EXPECT_EQ(U(s), "ab");
    s.append(s.c_str());
    EXPECT_EQ(U(s), "abab");
    s.append(s);
    EXPECT_EQ(U(s), "abababab");
}

TEST(String, SubstringConcatenationAndEquality)
{
    const bs::wstring s(u"hello");
    struct Case {
        uint32_t start;
        int64_t count;
        const char* expect;
    } cases[] = {{0, -1, "hello"}, {1, 3, "ell"}, {3, 100, "lo"}, {5, 1, ""}, {9, 2, ""}, {2, 0, ""}};
    for (const Case& c : cases) {
        const bs::wstring sub = s.substr(c.start, c.count);
        EXPECT_EQ(U(sub), c.expect) << c.start << "," << c.count;
        EXPECT_EQ(sub.capacity(), sub.used());
    }
    EXPECT_EQ(U(s + u" world"), "hello world");
    EXPECT_EQ(U(s + bs::wstring(u"!")), "hello!");
    EXPECT_TRUE(bs::wstring(u"ab") == bs::wstring(u"ab"));
    EXPECT_FALSE(bs::wstring(u"ab") == bs::wstring(u"aB"));
    EXPECT_FALSE(bs::wstring(u"ab") == bs::wstring(u"abc"));
}

TEST(String, SetCapacityBelowUsedCutsAndTerminates)
{
    bs::wstring s(u"abcdef");
    s.setCapacity(3);
    EXPECT_EQ(s.used(), 3u);
    EXPECT_EQ(U(s), "ab");
    s.clear();
    EXPECT_EQ(s.capacity(), 3u);
    EXPECT_TRUE(s.empty());
}

TEST(Array, GrowsTwiceCountPlusOneAndCopiesOwnElementBeforeGrowing)
{
    bs::array<bs::wstring> a;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 8; ++i) {
        a.append(bs::wstring(u"x"));
        capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 3, 3, 7, 7, 7, 7, 15}));

    bs::array<bs::wstring> own;
    own.append(bs::wstring(u"first"));
    own.append(bs::wstring(u"second"));
    own.append(bs::wstring(u"third"));
    ASSERT_EQ(own.capacity(), own.count());
    own.append(own[0]); // full: the element must be copied before the storage moves
    EXPECT_EQ(U(own[3]), "first");
}

TEST(Array, ConstructsAndDestroysEveryElementOnce)
{
    Counted::live = 0;
    {
        bs::array<Counted> a;
        for (int i = 0; i < 20; ++i)
            a.append(Counted(i));
        EXPECT_EQ(Counted::live, 20);
        EXPECT_FALSE(a.grow(0));
        EXPECT_EQ(a.count(), 20u);
        EXPECT_TRUE(a.grow(5));
        EXPECT_EQ(Counted::live, 5);
        EXPECT_EQ(a[4].value, 4);
        bs::array<Counted> copy(a);
        EXPECT_EQ(Counted::live, 10);
        a.clear();
        EXPECT_EQ(Counted::live, 5);
        EXPECT_EQ(a.capacity(), 0u);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(ChunkedArray, GrowsByChunksWithoutMovingWhatItHolds)
{
    bs::chunked_array<int, 2> a; // chunks of four
    a.append(0);
    const int* first = &a[0];
    for (int i = 1; i < 4; ++i)
        a.append(i);
    a.append(a[3]); // at a chunk's end: the element stays where it is while a chunk is added
    for (int i = 5; i < 11; ++i)
        a.append(i);
    EXPECT_EQ(first, &a[0]);
    ASSERT_EQ(a.count(), 11u);
    std::vector<int> seen;
    for (int v : a)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 3, 5, 6, 7, 8, 9, 10}));
    a[9] = 90;
    const bs::chunked_array<int, 2>& shown = a;
    EXPECT_EQ(shown[9], 90);

    bs::chunked_array<int, 2> moved(std::move(a));
    EXPECT_EQ(moved.count(), 11u);
    // Read once in order, giving back each chunk read: what is still to be
    // read stays.
    seen.clear();
    for (uint32_t i = 0; i < moved.count(); ++i) {
        moved.releaseChunkBefore(i);
        seen.push_back(moved[i]);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 3, 5, 6, 7, 8, 90, 10}));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
    moved.append(7);
    EXPECT_EQ(moved[0], 7);
}

TEST(Map, KeepsFirstValueOrdersKeysAndStaysBalanced)
{
    bs::map<int, int> m;
    EXPECT_TRUE(m.insert(5, 50));
    EXPECT_FALSE(m.insert(5, 99));
    EXPECT_EQ(m.valueOf(5), 50);
    EXPECT_EQ(m.count(), 1u);
    m.set(5, 7);
    EXPECT_EQ(m.valueOf(5), 7);
    for (int k = -1000; k < 1000; ++k)
        m.set(k, k * 2);
    EXPECT_EQ(m.count(), 2000u);
    EXPECT_EQ(m.valueOf(-1000), -2000);
    EXPECT_EQ(m.find(1000), nullptr);

    // Red-black: equal black height on every path, no red node with a red child.
    std::function<int(decltype(m.root()))> blackHeight = [&](auto* n) -> int {
        if (!n)
            return 1;
        if (n->red) {
            EXPECT_FALSE(n->left && n->left->red);
            EXPECT_FALSE(n->right && n->right->red);
        }
        const int l = blackHeight(n->left);
        EXPECT_EQ(l, blackHeight(n->right));
        return l + (n->red ? 0 : 1);
    };
    EXPECT_FALSE(m.root()->red);
    blackHeight(m.root());

    // Wide keys compare as unsigned 16-bit numbers.
    bs::map<char16_t, int> w;
    w.insert(char16_t(0xFF00), 1);
    w.insert(char16_t(0x0041), 2);
    EXPECT_EQ(w.root()->key == 0xFF00 ? w.root()->left->key : w.root()->key, 0x0041);
    m.clear();
    EXPECT_EQ(m.count(), 0u);
    EXPECT_EQ(m.root(), nullptr);
}

TEST(ListQ, ClearDestroysEveryNodeFromHeadToTail)
{
    struct Watched : bs::listQ<int> {
        std::vector<int> destroyed;
        void destroyNode(Node* n) override
        {
            if (n)
                destroyed.push_back(n->value);
            bs::listQ<int>::destroyNode(n);
        }
        ~Watched() override { clear(); }
    } list;
    list.addBack(2);
    list.addFront(1);
    list.addBack(3);
    list.addBack(4);
    EXPECT_EQ(list.head()->value, 1);
    EXPECT_EQ(list.tail()->value, 4);
    list.remove(list.head()->next); // 2
    list.removeLast();              // 4
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.tail()->value, 3);
    EXPECT_EQ(list.tail()->prev, list.head());
    list.clear();
    EXPECT_EQ(list.destroyed, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.count(), 0u);
}

TEST(Path, DirectoryNameAndTitle)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* title;
    } cases[] = {
        {"C:\\books\\a.b.txt", "C:\\books", "a.b.txt", "a.b"},
        {"C:\\books\\.txt", "C:\\books", ".txt", ".txt"},
        {"C:\\books.d\\readme", "C:\\books.d", "readme", "readme"},
        {"novel.txt", "", "novel.txt", "novel.txt"},
        {"/home/reader/书/小说.txt", "/home/reader/书", "小说.txt", "小说"},
        {"/a.txt", "", "/a.txt", "/a.txt"}, // a separator at index 0 is never taken
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const bs::wstring p = W(c.path);
        EXPECT_EQ(U(bs::directoryPart(p)), c.dir) << c.path;
        EXPECT_EQ(U(bs::fileName(p)), c.name) << c.path;
        EXPECT_EQ(U(bs::fileTitle(p)), c.title) << c.path;
    }
    const std::string dir = U(bs::programDirectory());
    EXPECT_FALSE(dir.empty());
    EXPECT_EQ(dir.find("/core_tests"), std::string::npos);
}
