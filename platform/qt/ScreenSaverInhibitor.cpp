#include "platform/qt/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace platform {
namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
// The object's path: the interface's own, then the older one some desktops
// still serve alone.
const char* const kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr int kPathCount = int(sizeof kPaths / sizeof kPaths[0]);
// A desktop that takes longer than this to answer is treated as absent.
constexpr int kCallTimeoutMs = 10000;

void sendUnInhibit(QDBusConnection& bus, int path, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPaths[path]),
                                                       QLatin1String(kInterface), QStringLiteral("UnInhibit"));
    call << cookie;
    call.setAutoStartService(false);
    // No answer is awaited: there is nothing to do about a failure.
    bus.send(call);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QString application, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), application_(std::move(application))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (held_)
        sendUnInhibit(bus_, path_, cookie_);
    if (pending_) {
        // The answer on its way outlives this object (the window closing
        // right after a start): the cookie it brings goes straight back.
        QDBusPendingCallWatcher* watcher = pending_;
        watcher->setParent(nullptr);
        disconnect(watcher, nullptr, this, nullptr);
        connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                [watcher, bus = bus_, path = watcher->property("path").toInt()]() mutable {
                    const QDBusPendingReply<uint> reply = *watcher;
                    if (!reply.isError())
                        sendUnInhibit(bus, path, reply.value());
                    watcher->deleteLater();
                });
    }
}

void ScreenSaverInhibitor::inhibit(const QString& reason)
{
    wanted_ = true;
    if (held_ || pending_ || !bus_.isConnected())
        return;
    reason_ = reason;
    ask(path_);
}

void ScreenSaverInhibitor::release()
{
    wanted_ = false;
    if (held_) {
        sendUnInhibit(bus_, path_, cookie_);
        held_ = false;
    }
}

void ScreenSaverInhibitor::ask(int path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPaths[path]),
                                                       QLatin1String(kInterface), QStringLiteral("Inhibit"));
    call << application_ << reason_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    watcher->setProperty("path", path);
    pending_ = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        pending_ = nullptr;
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            // No object at this path, or no service at all: the other path,
            // else the screen saver stays as the desktop has it.
            const int next = (path + 1) % kPathCount;
            if (wanted_ && next != path_)
                ask(next);
            return;
        }
        path_ = path;
        cookie_ = reply.value();
        held_ = true;
        if (!wanted_) // released while the answer was on its way
            release();
    });
}

} // namespace platform
