#include "platform/os/StackCapture.h"

#include <execinfo.h>

#include <algorithm>
#include <vector>

namespace Platform::Os {

PLATFORM_OWN_FRAME int CaptureReturnAddresses(void** out, int capacity)
{
    if (!out || capacity <= 0)
        return 0;
    // backtrace() starts inside this function; drop the frames up to our own return address.
    void* const ownReturn = __builtin_extract_return_addr(__builtin_return_address(0));
    std::vector<void*> frames(size_t(capacity) + 8);
    const int count = ::backtrace(frames.data(), int(frames.size()));
    int first = 0;
    while (first < count && frames[first] != ownReturn)
        ++first;
    if (first == count)
        first = std::min(count, 1);
    const int written = std::min(capacity, count - first);
    std::copy(frames.begin() + first, frames.begin() + first + written, out);
    return written;
}

} // namespace Platform::Os
