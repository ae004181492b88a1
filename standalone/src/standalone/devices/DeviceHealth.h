#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

namespace Velmar::DriverBridge {

// What a device tells the engine beside the device operations: dropouts the driver
// reported, and why it stopped on its own (the server or the card went away). The
// engine asks on its periodic service; a device that never fails need not offer it.
class DeviceHealth {
public:
    virtual ~DeviceHealth() = default;
    // Any thread; real-time safe.
    virtual uint64_t GetDropoutCount() = 0;
    // UI thread. Null while the device runs as opened; else the reason, kept until
    // the next successful Open.
    virtual String GetFailure() = 0;
};

} // namespace Velmar::DriverBridge
