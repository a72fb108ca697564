// phrases.cfg, the reader's own script exceptions: its bytes, an entry added
// over what another reader stored meanwhile, what a damaged file or entries
// the converter cannot use give, the limit, and the page showing an entry as
// soon as it is added and again after a new start.

#include "StoreFixture.h"

#include "store/ScriptExceptionsFile.h"
#include "TestReader.h"

#include <string>
#include <vector>

using ScriptExceptionsFile = testutil::StoreTest;

TEST_F(ScriptExceptionsFile, BytesAndAnEntryAddedOverAnotherReadersList)
{
    const std::vector<ScriptException> own = {
        {Script::TraditionalTaiwan, u"周末", u"周末"},
        {Script::Simplified, u"乾乾", u"乾乾"},
    };
    ASSERT_TRUE(saveScriptExceptions(own));
    const Bytes expected =
        FileBytes().i32(1).i32(1).i32(2).str("周末").str("周末").i32(1).i32(1).str("乾乾").str("乾乾").i32(-1).bytes;
    EXPECT_EQ(readFile(root.file("phrases.cfg")), expected);
    std::vector<ScriptException> loaded;
    ASSERT_TRUE(loadScriptExceptions(loaded));
    EXPECT_EQ(loaded, own);

    // Another reader stored a third entry since this one loaded: it stays, and
    // an entry for a phrase and script already there takes its place.
    ASSERT_TRUE(saveScriptExceptions({own[0], own[1], {Script::TraditionalHongKong, u"干", u"幹"}}));
    const ScriptException replaced{Script::TraditionalTaiwan, u"周末", u"周朝末年"};
    ASSERT_TRUE(addScriptException(replaced, loaded));
    const std::vector<ScriptException> stored = {replaced, own[1], {Script::TraditionalHongKong, u"干", u"幹"}};
    EXPECT_EQ(loaded, stored);
    ASSERT_TRUE(loadScriptExceptions(loaded));
    EXPECT_EQ(loaded, stored);

    // An entry the converter cannot use is refused and nothing is written.
    for (const ScriptException& bad :
         {ScriptException{Script::Original, u"周末", u"周末"}, ScriptException{Script::Simplified, u"", u"乾"},
          ScriptException{Script::Simplified, u"乾\n乾", u"乾乾"}}) {
        EXPECT_FALSE(addScriptException(bad, loaded));
        EXPECT_EQ(loaded, stored);
    }
    EXPECT_FALSE(testutil::fileExists(root.file("phrases.cfg.damaged")));
}

TEST_F(ScriptExceptionsFile, DamagedFilesUnusableEntriesAndTheLimit)
{
    // Entries the converter cannot use (the original script, an unknown one,
    // an empty phrase, a lone surrogate) are passed over; reading goes on.
    FileBytes bytes;
    bytes.i32(1);
    bytes.i32(1).i32(0).str("周末").str("周末");
    bytes.i32(1).i32(9).str("周末").str("周末");
    bytes.i32(1).i32(2).str("").str("周末");
    bytes.i32(1).i32(2).i32(1).units(std::u16string(1, u'\xD800').c_str()).str("周");
    bytes.i32(1).i32(3).str("头发").str("毛髮");
    FileBytes cut = bytes;
    bytes.i32(-1);
    writeNew(root.file("phrases.cfg"), bytes.bytes);
    std::vector<ScriptException> loaded;
    ASSERT_TRUE(loadScriptExceptions(loaded));
    const std::vector<ScriptException> usable = {{Script::TraditionalHongKong, u"头发", u"毛髮"}};
    EXPECT_EQ(loaded, usable);

    // Cut inside an entry: those before it; a length the file cannot hold
    // allocates nothing and ends the list.
    cut.i32(1).i32(2).str("周末");
    writeNew(root.file("phrases.cfg"), cut.bytes);
    ASSERT_TRUE(loadScriptExceptions(loaded));
    EXPECT_EQ(loaded, usable);
    writeNew(root.file("phrases.cfg"), FileBytes().i32(1).i32(1).i32(2).i32(0x7FFFFFFF).bytes);
    ASSERT_TRUE(loadScriptExceptions(loaded));
    EXPECT_TRUE(loaded.empty());

    // The limit: one more entry is refused, one for a phrase there is taken.
    std::vector<ScriptException> full;
    for (size_t i = 0; i < kMaxScriptExceptions; ++i)
        full.push_back({Script::TraditionalTaiwan, W(("周" + std::to_string(i)).c_str()), u"周"});
    ASSERT_TRUE(saveScriptExceptions(full));
    EXPECT_FALSE(addScriptException({Script::TraditionalTaiwan, u"新", u"新"}, loaded));
    EXPECT_TRUE(addScriptException({Script::TraditionalTaiwan, u"周7", u"週7"}, loaded));
    ASSERT_EQ(loaded.size(), kMaxScriptExceptions);
    EXPECT_EQ(loaded[7].shown, bs::wstring(u"週7"));
}

// An entry added shows at once in the script it was added for, converted
// text around it too; a new start reads it back.
TEST_F(ScriptExceptionsFile, TheReaderShowsAnAddedEntryAtOnceAndAfterAStart)
{
    PageRenderer& renderer = theReader().renderer();
    renderer.setScript(Script::TraditionalTaiwan);
    EXPECT_EQ(U(renderer.shownText(W("周末七国分争"))), "周末七國分爭"); // built in
    EXPECT_EQ(U(renderer.shownText(W("周末去公园"))), "週末去公園");
    ASSERT_TRUE(theReader().addScriptException({Script::TraditionalTaiwan, u"周末去", u"周日去"}));
    EXPECT_EQ(U(renderer.shownText(W("周末去公园"))), "周日去公園");
    EXPECT_EQ(U(renderer.shownText(W("周末七国分争"))), "周末七國分爭"); // the built-in ones stay

    endReader();
    theReader().start();
    theReader().renderer().setScript(Script::TraditionalTaiwan);
    EXPECT_EQ(U(theReader().renderer().shownText(W("周末去公园"))), "周日去公園");
    theReader().renderer().setScript(Script::TraditionalHongKong);
    EXPECT_EQ(U(theReader().renderer().shownText(W("周末去公园"))), "週末去公園");
}
