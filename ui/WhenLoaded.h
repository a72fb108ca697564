#pragma once
// Runs what needs a book's whole text (a search, the dialogs that read every
// line) at once, or, while the book still loads in the background, from the
// event loop once it has loaded. Dropped when another book opens first or
// context is gone.

#include "session/Reader.h"
#include "session/ReadingSession.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

inline void whenBookLoaded(Reader& reader, QObject* context, std::function<void()> run)
{
    if (!reader.book().loading()) {
        run();
        return;
    }
    reader.session().whenLoaded([guard = QPointer<QObject>(context), run = std::move(run)] {
        // Not from inside the load's completion: a dialog runs its own loop.
        if (guard)
            QTimer::singleShot(0, guard.data(), run);
    });
}
