#pragma once
// What the core benchmarks share beyond the synthetic book: a device context
// of fixed widths to measure the renderer on, and a book's text loaded as
// the reader loads it.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/bs/String.h"
#include "foundation/io/TextCodec.h"
#include "platform/DeviceContext.h"

#include <string>

namespace bench {

// Every CJK unit 20 pixels wide, every other unit 10, 20 high: a 20-pixel
// Chinese font. Drawing draws nothing.
class FixedDeviceContext : public platform::DeviceContext {
public:
    void selectFont(const platform::LogFont&) override {}
    platform::Size textExtent(const char16_t* text, uint32_t n) override
    {
        platform::Size s;
        s.cy = 20;
        for (uint32_t i = 0; i < n; ++i)
            s.cx += text[i] < 0x100 ? 10 : 20;
        return s;
    }
    void textOut(int, int, const char16_t*, uint32_t) override {}
    void fillRect(const platform::Rect&, platform::ColorRef) override {}
    void setTextColor(platform::ColorRef) override {}
    void setBackgroundColor(platform::ColorRef) override {}
};

// The text of the book at path, decoded as the reader decodes it; empty when
// it cannot be read.
inline bs::wstring loadText(const std::string& path)
{
    ChapterMgr chapters;
    BookText book(chapters);
    if (!book.openFile(io::utf8ToWideString(path.c_str())) || !book.load())
        return bs::wstring();
    book.file.close();
    bs::wstring text;
    text.swap(book.text);
    return text;
}

} // namespace bench
