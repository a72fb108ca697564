#include "platform/Clock.h"

#include <chrono>
#include <utility>

namespace platform {
namespace {

std::function<uint32_t()>& injectedSource()
{
    static std::function<uint32_t()> source;
    return source;
}

} // namespace

uint32_t tickCount()
{
    if (const auto& source = injectedSource())
        return source();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // Truncation to 32 bits is the wrap.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void setTickSource(std::function<uint32_t()> source) { injectedSource() = std::move(source); }

} // namespace platform
