/*
 * Fills SystemFacts from a single uname call, reading the version numbers from the release text.
 */
#include "platform/os/SystemFacts.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace Platform::Os {

std::optional<SystemFacts> QuerySystemFacts()
{
    utsname names {};
    if (uname(&names) != 0)
        return std::nullopt;
    SystemFacts facts;
    facts.kernelName = names.sysname;
    facts.machine = names.machine;
    // The release reads like "6.1.0-18-amd64".
    char* end = nullptr;
    facts.kernelMajor = int(std::strtol(names.release, &end, 10));
    // end stands where the major number stopped: "6.1.0" gives 6, then 1; without a dot the minor
    // stays 0.
    if (end && *end == '.')
        facts.kernelMinor = int(std::strtol(end + 1, nullptr, 10));
    return facts;
}

} // namespace Platform::Os
