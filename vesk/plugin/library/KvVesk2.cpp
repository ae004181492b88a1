// The library's one exported symbol; everything else stays inside.
#include "plugincore/PluginDispatcher.h"

#include "devtools/console/ConsoleCommands.h"
#include "devtools/modconsole/ModConsoleView.h"

namespace {

// The developer tools enter the editor's console and the modulation view once, at load.
const bool kDeveloperToolsRegistered = [] {
    DevTools::RegisterConsoleCommands();
    UI::ModConsoleView::Register();
    return true;
}();

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
PluginCoreCallback(int32_t magic, uint32_t opcode, uint32_t index, void* instance, void* arguments)
{
    return DispatchPluginCoreCall(magic, opcode, index, instance, arguments);
}
