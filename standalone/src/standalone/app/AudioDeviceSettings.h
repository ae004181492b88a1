#pragma once

#include "kvbase/util/text/String.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace Velmar {
class DevicePoolUI;
}

namespace UI {

// The standalone's audio device configuration: the driver type (0 ALSA, 1 JACK; not valid is no
// audio), the device's name, and per driver type 0-4 the frames per buffer, the number of buffers
// and the output routing (empty: the device's default).
struct AudioDeviceSettings {
    static constexpr uint32_t kDriverTypes = 5;
    static constexpr uint32_t kMaxFrames = 65536;
    static constexpr uint32_t kMinBuffers = 2;
    static constexpr uint32_t kMaxBuffers = 16;

    uint32_t driverType = 0;
    bool driverTypeValid = false;
    String deviceName;
    std::array<std::optional<uint32_t>, kDriverTypes> bufferSize;
    std::array<std::optional<uint32_t>, kDriverTypes> bufferCount;
    std::array<std::vector<uint32_t>, kDriverTypes> outputRouting;

    friend bool operator==(const AudioDeviceSettings&, const AudioDeviceSettings&) = default;
};

// The configuration in the settings store. Never saved: a JACK server that answers, else the
// pool's default output device, else no audio. Stored numbers of 0 or less are unset, as are
// frames per buffer over 65536; counts are clamped to 2-16. For ALSA (0) the store holds the
// total of all buffers.
AudioDeviceSettings LoadAudioDeviceSettings(const Util::ConfigFile& store, Velmar::DevicePoolUI& pool);
void SaveAudioDeviceSettings(Util::ConfigFile& store, const AudioDeviceSettings& settings);

} // namespace UI
