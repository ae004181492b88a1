/*
 * Answers from the C library about the running process, keeping no state.
 */
#include "platform/os/ProcessFacts.h"

#include <unistd.h>

namespace Platform::Os {

uint32_t CurrentProcessId()
{
    return uint32_t(::getpid());
}

unsigned OnlineProcessorCount()
{
    // A failure gives -1, which a bare cast would turn into a huge count.
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? unsigned(count) : 0;
}

std::optional<VersionRecord> ReadProgramVersionRecord()
{
    return std::nullopt;
}

} // namespace Platform::Os
