#pragma once

#include <cerrno>
#include <cstdint>

namespace Velmar {

// A recording error code as the UI shows it; 1 is "unknown".
using DiskWriterError = uint32_t;

// The error number a file write failed with, as a recording error code.
// Any thread; real-time safe.
constexpr DiskWriterError MapDiskWriterError(int error)
{
    switch (error) {
    case EBADF:
        return 2;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return 3;
    case EACCES:
    case EPIPE:
        return 4;
    case EFBIG:
        return 5;
    case EINTR:
        return 6;
    case ENOMEM:
        return 7;
    case ENOENT:
    case ENOSPC:
        return 8;
    case EIO:
    case ENXIO:
    case EAGAIN:
        return 9;
    default:
        return 1;
    }
}

} // namespace Velmar
