#pragma once
// A recording stand-in for the main frame and the reading view, installed in
// AppConfig by tests that check what the core tells the window.

#include "TestUtil.h"

#include "platform/WindowInterfaces.h"
#include "TestReader.h"
#include "session/AppConfig.h"

#include <string>
#include <vector>

namespace testutil {

class FakeWindow : public platform::MainFrameInterface, public platform::ReadingViewInterface {
public:
    // Installs itself as mainFrame and viewWindow; uninstalls on destruction.
    explicit FakeWindow(bool withFrame = true)
    {
        if (withFrame)
            theReader().config().mainFrame = this;
        theReader().config().viewWindow = this;
    }
    ~FakeWindow() override
    {
        if (theReader().config().mainFrame == this)
            theReader().config().mainFrame = nullptr;
        if (theReader().config().viewWindow == this)
            theReader().config().viewWindow = nullptr;
    }

    void setStatusText(const bs::wstring& text) override
    {
        status = U(text);
        calls.push_back("status");
    }
    void fillChapters() override { calls.push_back("fillChapters"); }
    void selectChapterAt(int position) override
    {
        selectedAt.push_back(position);
        calls.push_back("selectChapterAt");
    }
    void refreshBookshelf() override { calls.push_back("refreshBookshelf"); }
    void setCaption(const bs::wstring& text) override
    {
        caption = U(text);
        calls.push_back("caption");
    }
    void requestRepaint() override { calls.push_back("repaint"); }
    void takeFocus() override { calls.push_back("focus"); }
    void startWebRefreshTimer(int ms) override { calls.push_back("timer" + std::to_string(ms)); }

    std::vector<std::string> calls;
    std::vector<int> selectedAt;
    std::string status;
    std::string caption;
};

} // namespace testutil
