#pragma once
// Whether this process can start the web engine. The pane stays empty when it
// cannot, so that the reader itself keeps working.

// False on the headless platforms ("offscreen", "minimal"), where nobody sees
// a page, and when running as root with the engine's sandbox on: the engine
// refuses to run as root with its sandbox and ends the whole process, which
// would lose the reader's unsaved state. The sandbox is off with --no-sandbox
// in QTWEBENGINE_CHROMIUM_FLAGS or the arguments, or QTWEBENGINE_DISABLE_SANDBOX=1.
bool webEngineCanRun();
