#pragma once
// ReaderEvents: what happens to the book on screen, told to every part of the
// reader that subscribed. A pane or a feature subscribes itself and reacts to
// what concerns it; the reading session tells the events as they happen and
// does not know who listens.

#include "foundation/bs/String.h"

#include <algorithm>
#include <vector>

class ReaderListener {
public:
    // The book on screen is about to be left (another opens, the reader shuts
    // down): whatever works on its text stops now.
    virtual void bookClosing() {}
    // A book was loaded, its place restored and its page laid out.
    virtual void bookOpened() {}
    // The book on screen loads in the background: more of it arrived, the
    // load ended, or something began to wait for it.
    virtual void loadProgressed() {}
    // A page was laid out: a turn, a jump, a new size or font (the status
    // line and the chapter selection follow it). Not told for the end page.
    virtual void positionChanged() {}
    // The page on screen is to be drawn again: it moved, or its marks
    // changed.
    virtual void pageUpdated() {}
    // The bookmarks of the book on screen changed.
    virtual void bookmarksChanged() {}
    // The chapter list of the book on screen was rebuilt.
    virtual void chaptersChanged() {}
    // The search hits or the hit taken to changed.
    virtual void hitsChanged() {}
    // The display settings (fonts, colours, spacing, typesetting) changed.
    virtual void settingsChanged() {}
    // The same book shows its text otherwise: the replacement rules changed.
    virtual void shownTextChanged() {}
    // Something the reader should be told once, without a modal box.
    virtual void notice(const bs::wstring& text) { (void)text; }

protected:
    ~ReaderListener() = default;
};

class ReaderEvents {
public:
    // A listener subscribes once; it unsubscribes before it is destroyed.
    void subscribe(ReaderListener* listener)
    {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void unsubscribe(ReaderListener* listener)
    {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }

    void bookClosing() { tell(&ReaderListener::bookClosing); }
    void bookOpened() { tell(&ReaderListener::bookOpened); }
    void positionChanged() { tell(&ReaderListener::positionChanged); }
    void loadProgressed() { tell(&ReaderListener::loadProgressed); }
    void pageUpdated() { tell(&ReaderListener::pageUpdated); }
    void bookmarksChanged() { tell(&ReaderListener::bookmarksChanged); }
    void chaptersChanged() { tell(&ReaderListener::chaptersChanged); }
    void hitsChanged() { tell(&ReaderListener::hitsChanged); }
    void settingsChanged() { tell(&ReaderListener::settingsChanged); }
    void shownTextChanged() { tell(&ReaderListener::shownTextChanged); }
    void notice(const bs::wstring& text)
    {
        tellEach([&text](ReaderListener& listener) { listener.notice(text); });
    }

private:
    void tell(void (ReaderListener::*event)())
    {
        tellEach([event](ReaderListener& listener) { (listener.*event)(); });
    }
    // In the order of subscription, over a copy: a listener may subscribe or
    // unsubscribe another while it is told; one that unsubscribed before its
    // turn is not told.
    template <typename Tell>
    void tellEach(const Tell& tellOne)
    {
        const std::vector<ReaderListener*> listeners = listeners_;
        for (ReaderListener* listener : listeners)
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
                tellOne(*listener);
    }

    std::vector<ReaderListener*> listeners_;
};
