// Test labels: jack
#include "standalone/app/AudioDeviceSettings.h"

#include "FakeDevicePool.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/audio/JackClient.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using UI::AudioDeviceSettings;

namespace {

class DeviceSettings : public ::testing::Test {
protected:
    DeviceSettings() { store.DeleteKey("Option"); } // the process's hive outlives each test
    AudioDeviceSettings Load() { return UI::LoadAudioDeviceSettings(store, pool); }
    // The fallback -99 keeps a missing value apart from a stored -1, which the tests expect for a
    // default routing.
    int32_t Int(const char* name) { return store.GetInt(name, -99); }

    // Declared ahead of the store, so it is constructed first and destroyed last.
    TestHive::Private hive;
    Util::ConfigFile store {String("SOFTWARE\\Tolvane\\Vesk2")};
    AppTest::ListedPool pool;
};

} // namespace

TEST_F(DeviceSettings, AFirstStartTakesAnAnsweringJackServerBeforeThePoolsDefault)
{
    // The listed JACK device bears the default server's name, which the first case then expects as
    // the chosen device name.
    const String server(Platform::Audio::DefaultJackServer().c_str());
    const Velmar::AudioDeviceInfo alsa {Velmar::DriverMME, "Fake Out", 0u, 2u, true, 0};
    const Velmar::AudioDeviceInfo jack {Velmar::DriverASIO, server, 2u, 2u, false, 0};
    struct Case {
        const char* what;
        std::vector<Velmar::AudioDeviceInfo> devices;
        Velmar::AudioDeviceInfo defaultOutput;
        bool valid;
        uint32_t type;
        String name;
    } cases[] = {
        {"a server runs", {alsa, jack}, alsa, true, 1, server},
        {"no server", {alsa}, alsa, true, 0, "Fake Out"},
        {"nothing at all", {}, {}, false, 0, ""},
    };
    // Nothing is saved during the loop, so each Load still chooses from the pool. In the first
    // case ALSA is both listed first and the default, yet JACK (type 1) wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool.devices = c.devices;
        pool.defaultOutput = c.defaultOutput;
        const AudioDeviceSettings settings = Load();
        EXPECT_EQ(settings.driverTypeValid, c.valid);
        EXPECT_EQ(settings.driverType, c.type);
        EXPECT_EQ(settings.deviceName, c.name);
    }
    // The pool still stands at the last case, with no devices, so what gets saved is a choice
    // without a valid driver type. That is why a JACK device listed afterwards must not turn up in
    // the next Load.
    UI::SaveAudioDeviceSettings(store, Load());
    EXPECT_TRUE(store.GetBool("Option/AudioDevice.Saved", false));
    // Saved now: the pool is no longer asked.
    pool.devices = {jack};
    EXPECT_FALSE(Load().driverTypeValid);
}

TEST_F(DeviceSettings, TheDeviceAndDriverTypeAsStored)
{
    struct Case {
        const char* what;
        std::optional<bool> none;
        int32_t type;
        bool valid;
    } cases[] = {
        {"none absent", std::nullopt, 1, false},
        {"none false", false, 1, true},
        {"a type above 4", false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetBool("Option/AudioDevice.Saved", true);
        // Removed on each turn, so that a case without a value finds it absent wherever it stands
        // in the table.
        store.DeleteValue("Option/AudioDevice.None");
        if (c.none)
            store.SetBool("Option/AudioDevice.None", *c.none);
        store.SetString("Option/AudioDevice.Name", "vesk-test-1");
        store.SetInt("Option/AudioDevice.DriverType", c.type);
        const AudioDeviceSettings settings = Load();
        EXPECT_EQ(settings.driverTypeValid, c.valid);
        // An empty optional does not compare equal to false, so the stored name is expected just
        // where None was written as false. In the third case the name is kept although type 7 is
        // rejected.
        EXPECT_EQ(settings.deviceName, String(c.none == false ? "vesk-test-1" : ""));
    }
}

TEST_F(DeviceSettings, BuffersRoundTripAndStoredNumbersOutOfRangeAreUnset)
{
    AudioDeviceSettings written;
    written.driverTypeValid = true;
    written.deviceName = "Fake Out";
    written.bufferSize[0] = 128;
    written.bufferCount[0] = 4;
    written.bufferSize[1] = 256;
    written.bufferCount[1] = 2;
    written.outputRouting[0] = {2, 3};
    written.outputRouting[1] = {0};       // one entry: the default
    written.outputRouting[2] = {0, 1, 2}; // three: the default
    UI::SaveAudioDeviceSettings(store, written);
    // 128 frames times 4 buffers gives 512. For JACK, below, the 256 frames are stored as they
    // are, without the factor of 2.
    EXPECT_EQ(Int("Option/AudioDevice.DriverType0.BufferSize"), 512); // ALSA keeps the total
    EXPECT_EQ(Int("Option/AudioDevice.DriverType0.NumBuffers"), 4);
    EXPECT_EQ(Int("Option/AudioDevice.DriverType1.BufferSize"), 256);
    EXPECT_EQ(Int("Option/AudioDevice.DriverType1.OutputChannel0"), -1);
    EXPECT_EQ(Int("Option/AudioDevice.DriverType2.OutputChannel1"), -1);
    // Routings that are not a pair were stored as -1 and load as empty lists, so the written copy
    // is emptied before the two are compared.
    written.outputRouting[1].clear();
    written.outputRouting[2].clear();
    EXPECT_EQ(Load(), written);

    // What a stored number means, for ALSA (0) and JACK (1).
    struct Case {
        const char* what;
        uint32_t type;
        int32_t frames, count;
        std::optional<uint32_t> expectedFrames, expectedCount;
    } cases[] = {
        {"a total that does not divide", 0, 510, 4, 127u, 4u},
        {"-1 frames, never 4294967295", 1, -1, 4, std::nullopt, 4u},
        {"-1 buffers", 0, 512, -1, 512u, std::nullopt},
        {"frames past 65536", 1, 70000, 0, std::nullopt, std::nullopt},
        {"an ALSA total past 65536 per buffer", 0, 70000 * 2, 2, std::nullopt, 2u},
        {"one buffer", 1, 256, 1, 256u, 2u},
        {"forty buffers", 0, 640, 40, 40u, 16u},
    };
    // The buffer count is settled first and an ALSA total is then divided by it, rounding down:
    // 510 / 4 gives 127. Forty buffers become 16, so 640 / 16 gives 40 frames, not the 16 that 640
    // / 40 would give. One buffer is raised to 2, while 0 and -1 leave the count unset; with -1
    // the ALSA total of 512 is taken undivided. The limit of 65536 applies after the division:
    // 140000 / 2 is 70000 and therefore unset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt(String("Option/AudioDevice.DriverType%1.BufferSize").ArgUInt(c.type), c.frames);
        store.SetInt(String("Option/AudioDevice.DriverType%1.NumBuffers").ArgUInt(c.type), c.count);
        const AudioDeviceSettings settings = Load();
        EXPECT_EQ(settings.bufferSize[c.type], c.expectedFrames);
        EXPECT_EQ(settings.bufferCount[c.type], c.expectedCount);
    }

    // Only the first channel of a pair stored: the default routing.
    store.SetInt("Option/AudioDevice.DriverType3.OutputChannel0", 1);
    // The second channel is deleted explicitly because the save above may have written one for
    // this type.
    store.DeleteValue("Option/AudioDevice.DriverType3.OutputChannel1");
    EXPECT_TRUE(Load().outputRouting[3].empty());
}
