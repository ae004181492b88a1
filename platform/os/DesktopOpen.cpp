#include "platform/os/DesktopOpen.h"

#include "platform/os/Process.h"

namespace Platform::Os {

bool OpenWithDesktop(const std::string& target)
{
    // The opener reads a leading "-" as an option.
    if (target.empty() || target.front() == '-')
        return false;
    std::string opener = FindProgram("xdg-open");
    if (opener.empty())
        return false;
    return SpawnProcess(opener, {"xdg-open", target}, false);
}

} // namespace Platform::Os
