#pragma once
// Shared setup of the renderer's tests: fresh process-wide objects for every
// test, a book text set straight into BookText (with its chapter list built
// as the loader builds it), and a renderer measured on the fake device
// context with the page metrics a test asks for.

#include "FakeDeviceContext.h"
#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <string>

namespace testutil {

class RenderFixture : public ::testing::Test {
protected:
    // A fresh reader, made before the members of a derived fixture borrow
    // it and ended after they are gone.
    RenderFixture() { endReader(); }
    ~RenderFixture() override { endReader(); }

    // A temporary data root: saving the settings (the font command) writes
    // under it.
    void SetUp() override { platform::setDataRoot(dir.wfile("root")); }
    void TearDown() override { platform::setDataRoot(bs::wstring()); }

    // Makes text the current book; lines shorter than 36 units are shown to
    // chapter detection with their offsets, as the loader does.
    static void setBook(const std::u16string& text, const char* fileName = "book.txt")
    {
        BookText& book = theReader().book();
        book.text = bs::wstring(text.data(), uint32_t(text.size()));
        book.fileName = W(fileName);
        std::string title = fileName;
        title = title.substr(0, title.rfind('.'));
        book.title = W(title.c_str());
        ChapterMgr& chapters = theReader().chapters();
        chapters.resetKindCounts();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(u'\n', start);
            if (end == std::u16string::npos)
                end = text.size();
            if (end - start < 36)
                chapters.examineLine(text.data() + start, uint32_t(end - start), int(start));
            start = end + 1;
        }
        chapters.buildChapterList();
    }

    // The renderer measured on dc, then given exactly this page.
    static PageRenderer& measured(FakeDeviceContext& dc, int lineWidth, int linesPerPage)
    {
        PageRenderer& r = theReader().renderer();
        r.measureGlyphs(dc);
        r.lineWidth = lineWidth;
        r.linesPerPage = linesPerPage;
        return r;
    }

    // The texts of the page's lines, as UTF-8.
    static std::vector<std::string> lineTexts()
    {
        std::vector<std::string> out;
        for (const CLine& line : theReader().renderer().lines)
            out.push_back(U(line.text));
        return out;
    }

    FakeDeviceContext dc;
    TempDir dir;
};

// n copies of a unit.
inline std::u16string repeat(char16_t unit, size_t n) { return std::u16string(n, unit); }

} // namespace testutil
