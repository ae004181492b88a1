#include "ui/core/PlatformSupportFactory.h"

#include <cstdio>
#include <cstdlib>

namespace UI::Native {

namespace {

std::unique_ptr<PlatformSupportFactory>& Installed()
{
    static std::unique_ptr<PlatformSupportFactory> support;
    return support;
}

} // namespace

PlatformSupportFactory::~PlatformSupportFactory() = default;

PlatformSupportFactory& PlatformSupportFactory::Instance()
{
    const std::unique_ptr<PlatformSupportFactory>& support = Installed();
    if (!support) {
        std::fputs("The toolkit's platform support is not installed.\n", stderr);
        std::abort();
    }
    return *support;
}

void PlatformSupportFactory::Install(std::unique_ptr<PlatformSupportFactory> support)
{
    Installed() = std::move(support);
}

} // namespace UI::Native
