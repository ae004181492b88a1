/*
 * Keeps one process-wide table of functions and makes the design objects through it.
 * InstallDesignModeHooks must run first, because Require aborts on a null hook.
 */
#include "ui/core/DesignHooks.h"

#include <cstdio>
#include <cstdlib>

namespace UI {

namespace {

// Being a local static, the table is built on first use, so it can be installed even during static
// initialisation.
DesignModeHooks& Installed()
{
    static DesignModeHooks hooks;
    return hooks;
}

template <typename Hook> Hook Require(Hook hook)
{
    if (hook == nullptr) {
        std::fputs("The toolkit's design mode is not installed.\n", stderr);
        std::abort();
    }
    return hook;
}

} // namespace

void InstallDesignModeHooks(const DesignModeHooks& hooks)
{
    Installed() = hooks;
}

std::unique_ptr<FrameDesignHooks> CreateFrameDesign(Frame* frame)
{
    return Require(Installed().createFrameDesign)(frame);
}

std::unique_ptr<DesignAidHooks> CreateDesignAid(Frame* hostFrame)
{
    return Require(Installed().createDesignAid)(hostFrame);
}

Window* CreatePaletteEditor(Frame* hostFrame, Util::ConfigFile* settings)
{
    return Require(Installed().createPaletteEditor)(hostFrame, settings);
}

} // namespace UI
