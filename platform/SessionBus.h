#pragma once
// The D-Bus session bus, used only where the desktop has one. A D-Bus client
// that finds no bus named (DBUS_SESSION_BUS_ADDRESS unset) and no per-user bus
// socket ($XDG_RUNTIME_DIR/bus) "autolaunches" one under X11: dbus-launch
// starts a dbus-daemon of its own, which outlives the reader. Qt's own clients
// (the accessibility bridge, the global menu bar) ask for the session bus as
// the window is built, the screen-saver inhibitor when pages turn by
// themselves, and programs the reader starts (the speech service, the sound
// server, the browser) may ask too.

namespace platform {

// Whether a session bus is there to be used: DBUS_SESSION_BUS_ADDRESS names
// one (other than kNoSessionBus), or the per-user socket exists.
bool sessionBusExists();

// What DBUS_SESSION_BUS_ADDRESS is set to where there is no session bus: no
// transport D-Bus knows, so that a client fails at once and launches nothing.
constexpr const char* kNoSessionBus = "disabled:";

// Where there is no session bus, sets DBUS_SESSION_BUS_ADDRESS to
// kNoSessionBus for this process and the programs it starts; otherwise
// changes nothing. Called at start-up, before anything reaches D-Bus.
void preventSessionBusLaunch();

} // namespace platform
