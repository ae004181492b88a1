#pragma once

// KV_REALTIME marks a function that runs on the audio thread: with clang's real-time
// sanitizer any lock, allocation or blocking call inside it is reported. It goes after the
// parameter list (`void Process(int frames) KV_REALTIME;`) and is empty for other compilers.
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define KV_REALTIME [[clang::nonblocking]]
#endif
#endif
#ifndef KV_REALTIME
#define KV_REALTIME
#endif
