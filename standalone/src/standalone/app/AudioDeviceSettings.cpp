/*
 * Reads and writes the audio device configuration as flat keys in the settings store. Loading
 * tells three cases apart: never saved, saved as no audio, and saved with a device; buffer and
 * channel values are then read for each driver type in all three. Saving writes the same keys, so
 * the two functions must change together, above all in how type 0 turns frames per buffer into a
 * total and back.
 */
#include "standalone/app/AudioDeviceSettings.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/audio/JackClient.h"
#include "standalone/devices/DevicePoolUI.h"

#include <algorithm>

namespace UI {

namespace {

constexpr const char* kSaved = "Option/AudioDevice.Saved";
constexpr const char* kNone = "Option/AudioDevice.None";
constexpr const char* kName = "Option/AudioDevice.Name";
constexpr const char* kDriverType = "Option/AudioDevice.DriverType";

String BufferSizeKey(uint32_t type)
{
    return String("Option/AudioDevice.DriverType%1.BufferSize").ArgUInt(type);
}
String BufferCountKey(uint32_t type)
{
    return String("Option/AudioDevice.DriverType%1.NumBuffers").ArgUInt(type);
}
// Entry 0 is the left channel and 1 the right: type 1, entry 0 gives
// "Option/AudioDevice.DriverType1.OutputChannel0".
String ChannelKey(uint32_t type, uint32_t entry)
{
    return String("Option/AudioDevice.DriverType%1.OutputChannel%2").ArgUInt(type).ArgUInt(entry);
}

// The device a first start plays on: a JACK server that answers before the pool's default.
std::optional<Velmar::AudioDeviceInfo> FirstStartDevice(Velmar::DevicePoolUI& pool)
{
    const String server(Platform::Audio::DefaultJackServer().c_str());
    for (const Velmar::AudioDeviceInfo& device : pool.GetAudioDevices())
        if (device.driverType == Velmar::DriverASIO && device.name == server)
            return device;
    const Velmar::AudioDeviceInfo fallback = pool.GetDefaultOutputDevice();
    // The type later indexes arrays of kDriverTypes entries, so a negative one or one of 5 and up
    // counts as no device.
    if (fallback.driverType >= 0 && fallback.driverType < static_cast<int32_t>(AudioDeviceSettings::kDriverTypes))
        return fallback;
    return std::nullopt;
}

} // namespace

AudioDeviceSettings LoadAudioDeviceSettings(const Util::ConfigFile& store, Velmar::DevicePoolUI& pool)
{
    AudioDeviceSettings settings;
    if (store.GetBool(kSaved, false)) {
        // A store marked as saved but lacking this key reads as no audio, and the first-start
        // choice is not made again.
        if (!store.GetBool(kNone, true)) {
            settings.deviceName = store.GetString(kName, String(""));
            // The fallback 5 lies just outside the valid range 0-4, so a missing type ends as not
            // valid.
            const int32_t type = store.GetInt(kDriverType, 5);
            settings.driverTypeValid = type >= 0 && type < static_cast<int32_t>(AudioDeviceSettings::kDriverTypes);
            settings.driverType = settings.driverTypeValid ? static_cast<uint32_t>(type) : 0;
        }
    } else if (const auto device = FirstStartDevice(pool)) {
        settings.deviceName = device->name;
        settings.driverType = static_cast<uint32_t>(device->driverType);
        settings.driverTypeValid = true;
    }
    for (uint32_t d = 0; d < AudioDeviceSettings::kDriverTypes; ++d) {
        // Read signed: a negative number is no setting, never a huge unsigned one.
        const int32_t storedFrames = store.GetInt(BufferSizeKey(d), 0);
        const int32_t storedCount = store.GetInt(BufferCountKey(d), 0);
        std::optional<uint32_t> count;
        if (storedCount > 0)
            count = std::clamp(static_cast<uint32_t>(storedCount), AudioDeviceSettings::kMinBuffers,
                               AudioDeviceSettings::kMaxBuffers);
        uint32_t frames = storedFrames > 0 ? static_cast<uint32_t>(storedFrames) : 0;
        // A stored total of 1024 with 4 buffers gives 256 frames each. The count is at least 2
        // here, so the division is defined. It comes before the limit check because only the size
        // of one buffer is limited: 131072 with 4 buffers passes as 32768.
        if (d == 0 && count)
            frames /= *count;
        if (frames != 0 && frames <= AudioDeviceSettings::kMaxFrames)
            settings.bufferSize[d] = frames;
        settings.bufferCount[d] = count;
        // Both channels must be 0 or more; otherwise the routing stays empty.
        const int32_t left = store.GetInt(ChannelKey(d, 0), -1);
        if (left < 0)
            continue;
        const int32_t right = store.GetInt(ChannelKey(d, 1), -1);
        if (right >= 0)
            settings.outputRouting[d] = {static_cast<uint32_t>(left), static_cast<uint32_t>(right)};
    }
    return settings;
}

void SaveAudioDeviceSettings(Util::ConfigFile& store, const AudioDeviceSettings& settings)
{
    store.SetBool(kSaved, true);
    if (settings.driverTypeValid) {
        store.SetBool(kNone, false);
        store.SetInt(kDriverType, static_cast<int32_t>(settings.driverType));
        store.SetString(kName, settings.deviceName);
    } else {
        // The stored name and type stay in place; loading skips them while this flag is set.
        store.SetBool(kNone, true);
    }
    for (uint32_t d = 0; d < AudioDeviceSettings::kDriverTypes; ++d) {
        // Computed in 64 bits so that the product cannot wrap before it is cut to INT32_MAX. An
        // unset size is written as 0, which loads as unset. Without a count the size is stored
        // undivided, and loading leaves it undivided too.
        uint64_t frames = settings.bufferSize[d].value_or(0);
        if (d == 0 && settings.bufferSize[d] && settings.bufferCount[d])
            frames *= *settings.bufferCount[d];
        store.SetInt(BufferSizeKey(d), static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX)));
        store.SetInt(BufferCountKey(d),
                     static_cast<int32_t>(std::min<uint32_t>(settings.bufferCount[d].value_or(0), INT32_MAX)));
        const std::vector<uint32_t>& routing = settings.outputRouting[d];
        // A routing without exactly two entries is written as -1, -1 and loads as empty.
        const bool pair = routing.size() == 2;
        store.SetInt(ChannelKey(d, 0), pair ? static_cast<int32_t>(routing[0]) : -1);
        store.SetInt(ChannelKey(d, 1), pair ? static_cast<int32_t>(routing[1]) : -1);
    }
}

} // namespace UI
