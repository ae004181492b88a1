#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>

namespace Velmar {

enum DriverType : int32_t {
    DriverMME = 0,
    DriverASIO = 1,
    DriverNetwork = 4,
    DriverNone = 5,
};

// One entry of the device list. The empty entry (nothing matches) has type 5 and index -1.
struct AudioDeviceInfo {
    int32_t driverType = DriverNone;
    String name;
    checked_value<uint32_t> inputChannels;
    checked_value<uint32_t> outputChannels;
    bool isDefault = false;
    int32_t deviceIndex = -1;
};

// Names the input or the output device of a selection by its driver-model index.
using DeviceSelector = checked_value<uint32_t>;

} // namespace Velmar
