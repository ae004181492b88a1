#pragma once

#include "plugincore/PluginRecords.h"

#include <cstdint>

// Checks a host call (magic, opcode, then per opcode the instance, the record and the side
// index), takes the side's lock and runs the instance's operation. No exception leaves it.
// The thread the host calls on; opcodes 22 and 23 real-time safe after warm-up.
int32_t DispatchPluginCoreCall(int32_t magic, uint32_t opcode, uint32_t index, void* instance, void* arguments);
