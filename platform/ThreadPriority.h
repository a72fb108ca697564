#pragma once
// The priority of the calling thread among the program's threads. A worker
// that reads a whole book (a load, a search) yields the processor to the
// window's thread whenever both want it, so that the window answers at once
// on a machine with fewer cores than busy threads; with a core to spare it
// runs as fast as before.

namespace platform {

// Lowers the calling thread's priority by a few steps; does nothing where a
// thread's priority cannot be set.
void lowerThreadPriority();

} // namespace platform
