// The test tone played on a JACK server through the audio hardware page: turning its knobs and
// changing its kind from the UI thread leaves the server's process callback, counted from its
// entry to its return, free of allocations and blocking locks.
#include "standalone/app/AudioHardwarePanel.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/ConfigFile.h"
#include "kvbase/util/FloatParamMemory.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/devices/DevicePool.h"
#include "standalone/devices/JackServer.h"
#include "standalone/engine/Engine.h"
#include "support/RealTimeProbe.h"
#include "support/TestHive.h"
#include "ui/controls/CheckBox.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "vesk/widgets/VeskProperComboBox.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <memory>

namespace {

using ProcessCallback = int (*)(uint32_t frames, void* arg);

ProcessCallback gProcess = nullptr;
void* gProcessArg = nullptr;
std::atomic<bool> gCounting {false};
std::atomic<int> gCycles {0};
std::atomic<int> gAllocations {0};
std::atomic<int> gBlockingLocks {0};

int CountedProcess(uint32_t frames, void*)
{
    if (!gCounting.load())
        return gProcess(frames, gProcessArg);
    int result = 0;
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { result = gProcess(frames, gProcessArg); });
    gAllocations += counts.allocations;
    gBlockingLocks += static_cast<int>(counts.locked.size());
    ++gCycles;
    return result;
}

} // namespace

// Every process callback of this program is set through here and runs inside the count.
extern "C" int jack_set_process_callback(void* client, ProcessCallback callback, void* arg)
{
    using Real = int (*)(void*, ProcessCallback, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
    gProcess = callback;
    gProcessArg = arg;
    return real(client, &CountedProcess, nullptr);
}

TEST(AudioHardwarePanelRealTimeTest, KnobTurnsLeaveTheCallbackAllocationFree)
{
    TestSupport::JackServer server;
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    TestHive::Private hive;
    HeadlessWindows windows;
    auto settings = std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Vesk2"));
    settings->DeleteKey("Option");
    UI::Canvas canvas {"Tolvane", 2010};
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    {
        UI::Frame frame(&canvas);
        auto* page = new UI::AudioHardwarePanel(&frame, nullptr, engine.GetDevicePool(), &engine, settings);
        frame.SetRootWindow(page);
        page->RememberSettings();
        page->OpenSelectedDevice(true); // a first start with a server plays on it
        ASSERT_EQ(page->GetCurrentSettings().driverType, uint32_t {Velmar::DriverASIO});
        ASSERT_EQ(engine.GetState(), Velmar::Running);
        page->GetToneCheckBox()->SetChecked(true);
        page->OnTestToneEnableClicked();
        ASSERT_TRUE(engine.IsTestToneOn());

        // The edits start once the server runs cycles, so that the two overlap.
        gCounting = true;
        ASSERT_TRUE(TestSupport::WaitFor([] { return gCycles.load() > 5; }));
        const int from = gCycles.load();
        unsigned turn = 0;
        while (gCycles.load() - from < 200 && turn < 200000) {
            page->GetLevelParam().SetValue(-60.0f + static_cast<float>(turn % 60));
            page->GetFrequencyParam().SetValue(100.0f + static_cast<float>(turn % 1000));
            if (turn % 50 == 0)
                page->GetToneKindList()->ChooseItem(turn / 50 % 7);
            engine.Service();
            ++turn;
        }
        EXPECT_TRUE(TestSupport::WaitFor([&] { return gCycles.load() - from >= 200; }));
        gCounting = false;
        EXPECT_EQ(gAllocations.load(), 0);
        EXPECT_EQ(gBlockingLocks.load(), 0);
        engine.Stop();
    }
}
