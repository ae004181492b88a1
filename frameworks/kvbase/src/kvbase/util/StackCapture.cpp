#include "kvbase/util/StackCapture.h"

#include "platform/os/StackCapture.h"

#include <vector>

namespace Util {

PLATFORM_OWN_FRAME int CaptureStackFrames(int maximum, void** out, const void* stop)
{
    if (maximum < 1 || !out)
        return 0;
    void* const ownReturn = __builtin_extract_return_addr(__builtin_return_address(0));

    // One extra slot at least for our own frame, which is dropped below.
    std::vector<void*> frames(size_t(maximum) + 8);
    const int count = Platform::Os::CaptureReturnAddresses(frames.data(), int(frames.size()));
    int first = 0;
    while (first < count && frames[first] != ownReturn)
        ++first;
    if (first == count)
        first = count > 0 ? 1 : 0;

    int stored = 0;
    for (int i = first; i < count && stored < maximum - 1; ++i) {
        out[stored++] = frames[i];
        if (stop && frames[i] == stop)
            break;
    }
    out[stored] = nullptr;
    return stored + 1;
}

} // namespace Util
