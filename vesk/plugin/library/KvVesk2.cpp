// The library's one exported symbol; everything else stays inside.
#include "plugincore/PluginDispatcher.h"

extern "C" __attribute__((visibility("default"))) int32_t PluginCoreCallback(int32_t magic, uint32_t opcode,
                                                                              uint32_t index, void* instance,
                                                                              void* arguments)
{
    return DispatchPluginCoreCall(magic, opcode, index, instance, arguments);
}
