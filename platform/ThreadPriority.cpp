#include "platform/ThreadPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Five steps of nice: the window's thread gets about three quarters of a core
// it shares with such a worker.
constexpr int kSteps = 5;

} // namespace

void lowerThreadPriority()
{
#if defined(__linux__)
    // On Linux a thread is a task of its own: its nice value is its own.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int now = ::getpriority(PRIO_PROCESS, tid);
    ::setpriority(PRIO_PROCESS, tid, now + kSteps);
#endif
}

} // namespace platform
