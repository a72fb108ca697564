#pragma once
// A recording stand-in for the window: it listens to the tests' reader as the
// window's panes do, and notes what it was told.

#include "TestReader.h"
#include "TestUtil.h"

#include "session/ReaderEvents.h"

#include <string>
#include <vector>

namespace testutil {

class FakeWindow : public ReaderListener {
public:
    // Listens to the tests' reader until it is destroyed.
    FakeWindow() { theReader().events().subscribe(this); }
    ~FakeWindow() { theReader().events().unsubscribe(this); }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    void bookClosing() override { calls.push_back("bookClosing"); }
    void bookOpened() override { calls.push_back("bookOpened"); }
    // The status line as the window shows it.
    void positionChanged() override
    {
        status = U(theReader().session().statusLine());
        calls.push_back("positionChanged");
    }
    void pageUpdated() override { calls.push_back("pageUpdated"); }
    void bookmarksChanged() override { calls.push_back("bookmarksChanged"); }
    void chaptersChanged() override { calls.push_back("chaptersChanged"); }
    void notice(const bs::wstring& text) override { notices.push_back(U(text)); }

    std::vector<std::string> calls;
    std::vector<std::string> notices;
    std::string status;
};

} // namespace testutil
