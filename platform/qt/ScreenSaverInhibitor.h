#pragma once
// ScreenSaverInhibitor: keeps the desktop's screen saver and screen blanking
// away while the page turns by itself, through the freedesktop ScreenSaver
// interface on the D-Bus connection it is given (the session bus; a test's
// own bus). Every call is asynchronous, so the window never waits for the bus;
// without a bus or without the service nothing happens and nothing is shown.
//
// The desktop hands out a cookie for each Inhibit; UnInhibit with that cookie
// ends it. Desktops also end the inhibition of a program that leaves the bus,
// so a crash never leaves the screen saver off for good.

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace platform {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // application: the name the desktop shows for the inhibition.
    ScreenSaverInhibitor(QDBusConnection bus, QString application, QObject* parent = nullptr);
    // Gives back a cookie it holds, and the one an answer still on its way
    // brings.
    ~ScreenSaverInhibitor() override;

    // Asks the desktop to keep the screen saver away, for a reason it may
    // show. While held or asked for already, nothing more.
    void inhibit(const QString& reason);
    // Gives back the cookie held, or the one an answer on its way brings.
    void release();

    // A cookie is held.
    bool inhibited() const { return held_; }

private:
    // Inhibit at the object path kPaths[path]; a failure tries the next path.
    void ask(int path);

    QDBusConnection bus_;
    QString application_;
    QString reason_;
    bool wanted_ = false; // inhibit() more recently than release()
    bool held_ = false;
    uint cookie_ = 0;
    int path_ = 0; // the path that answered last: the cookie's, and the first to ask next time
    QDBusPendingCallWatcher* pending_ = nullptr; // an Inhibit call awaiting its answer
};

} // namespace platform
