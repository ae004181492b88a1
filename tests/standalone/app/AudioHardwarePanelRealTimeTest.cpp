// Test labels: realtime jack
// The test tone played on a JACK server through the audio hardware page: turning its knobs and
// changing its kind from the UI thread leaves the server's process callback, counted from its
// entry to its return, free of allocations and blocking locks.
#include "standalone/app/AudioHardwarePanel.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/devices/DevicePool.h"
#include "standalone/devices/JackServer.h"
#include "standalone/engine/Engine.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"

#include <gtest/gtest.h>

#include <memory>

#include "standalone/devices/CountedJackProcess.h"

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

        // The edits start once the server runs counted cycles, so that the two overlap.
        ASSERT_GE(CountedJackProcess::CountCycles(6), 6);
        unsigned turn = 0;
        EXPECT_GE(CountedJackProcess::CountCycles(
                      200,
                      [&] {
                          page->GetLevelParam().SetValue(-60.0f + static_cast<float>(turn % 60));
                          page->GetFrequencyParam().SetValue(100.0f + static_cast<float>(turn % 1000));
                          if (turn % 50 == 0)
                              page->GetToneKindList()->ChooseItem(turn / 50 % 7);
                          engine.Service();
                          ++turn;
                      }),
                  200);
        EXPECT_EQ(CountedJackProcess::gAllocations.load(), 0);
        EXPECT_EQ(CountedJackProcess::gBlockingLocks.load(), 0);
        engine.Stop();
    }
}
