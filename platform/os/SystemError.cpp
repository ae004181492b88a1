/*
 * Hands out errno; ask before another call can overwrite it.
 */
#include "platform/os/SystemError.h"

#include <cerrno>

namespace Platform::Os {

int LastSystemError()
{
    return errno;
}

} // namespace Platform::Os
