#pragma once

// KV_REALTIME marks a function that runs on the audio thread: under clang's real-time
// sanitizer (-fsanitize=realtime) any lock, allocation or blocking call made while it runs is
// reported. It goes after the parameter list (`void Process(int frames) KV_REALTIME;`). In every
// other build it is empty: g++ has no such attribute, and without the sanitizer clang would only
// check it at compile time against callees that carry no marks of their own.
//
// Util::RealTimeExempt is the one way out, for the waits the design allows the audio thread:
// the processing lock, entered and left while an exemption lives. Nothing else may use it.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define KV_REALTIME_SANITIZER 1
#endif
#endif

#ifdef KV_REALTIME_SANITIZER
#include <sanitizer/rtsan_interface.h>
#define KV_REALTIME [[clang::nonblocking]]
#else
#define KV_REALTIME
#endif

namespace Util {

#ifdef KV_REALTIME_SANITIZER
using RealTimeExempt = __rtsan::ScopedDisabler;
#else
struct RealTimeExempt {
    RealTimeExempt() {} // user-provided, so an unused exemption draws no warning
};
#endif

} // namespace Util
