// Test labels: realtime
// The element's MIDI handlers and the processing steps of its commands allocate,
// free and block on nothing.

#include "ElementCommandFixture.h"
#include "vesk/plugin/synth/RemapperFixture.h"

#include "vesk/synth/element/MIDIMonitorCommand.h"
#include "vesk/synth/element/MacroMonitorCommand.h"
#include "vesk/synth/element/TempoChangeMonitorCommand.h"
#include "vesk/synth/voices/GetPlayheadsCommand.h"
#include "vesk/synth/voices/KillAllVoicesCommand.h"
#include "vesk/synth/voices/ReactivateVoicesCommand.h"
#include "vesk/synth/voices/SetNoteStateCommand.h"
#include "vesk/synth/voices/SetPitchWheelCommand.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace DSP::Vesk;

using VeskElementCommandsRealTime = ElementCommandFixture;

// Packs the three MIDI bytes from the top down and leaves the lowest byte zero: Word(0xB0, 7, 100)
// gives 0xB0076400.
uint32_t Word(uint8_t status, uint8_t d1, uint8_t d2)
{
    // The casts come before the shifts because a uint8_t promotes to signed int, where a status of
    // 0x80 or more does not fit after a shift by 24.
    return uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8;
}

TEST_F(VeskElementCommandsRealTime, MIDIHandlersNeitherAllocateNorBlock)
{
    LoadPool0();
    RemapperFixture::World world;
    // The deleter does nothing because world owns the remapper on this stack frame.
    element->SetParamRemapper(std::shared_ptr<ParamRemapper>(&world.remapper, [](ParamRemapper*) {}));
    ASSERT_TRUE(world.remapper.AddMapping(String("7"), RemapperFixture::Key("Linear")));
    world.Deliver();
    // The note is started in a block of its own, so its start-up work stays outside the measured
    // section.
    Midi(0x90, 60, 100);
    Block();

    // DispatchEvent runs the handlers inside the probe, without the queue that Midi and Block go
    // through.
    const auto counts = RealTimeProbe::CountDuring([&] {
        for (uint32_t word :
             {Word(0xB0, 1, 64), Word(0xB0, 7, 100), Word(0xB0, 74, 5), Word(0xB0, 123, 0), Word(0xB1, 124, 0)})
            dispatcher->DispatchEvent(word, 0);
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    // The last word carries 0xB1, so a controller on the second channel is recorded too.
    EXPECT_EQ(element->GetLastController(), 124);
    EXPECT_EQ(host.updates, 1);
    // The element belongs to the fixture and outlives world, so it must drop its pointer before
    // world is destroyed.
    element->SetParamRemapper(nullptr);
}

TEST_F(VeskElementCommandsRealTime, ProcessingStepsNeitherAllocateNorBlock)
{
    LoadPool0();
    Midi(0x90, 60, 100);
    Block();
    // Tempo, macro flag and controller 9 are changed first to give the three monitor commands
    // something to pick up.
    element->SetTempo(120.0);
    element->SetMacroChanged(true);
    Midi(0xB0, 9, 1);
    Block();

    // Commands are built before the probe and freed after it, so only their processing steps are
    // counted.
    std::vector<std::unique_ptr<DSP::DSPCommand>> commands;
    commands.push_back(std::make_unique<MIDIMonitorCommand>(element.get()));
    commands.push_back(std::make_unique<MacroMonitorCommand>(element.get()));
    commands.push_back(std::make_unique<TempoChangeMonitorCommand>(element.get()));
    commands.push_back(std::make_unique<GetPlayheadsCommand>(element.get(), element->GetVoiceController()));
    commands.push_back(std::make_unique<SetNoteStateCommand>(element.get(), 64, 90, true));
    commands.push_back(std::make_unique<SetNoteStateCommand>(element.get(), 60, 0, false));
    const uint32_t move = element->GetVoiceController()->RememberBend(-100.0f);
    commands.push_back(std::make_unique<SetPitchWheelCommand>(element.get(), -4096, move));
    commands.push_back(std::make_unique<ReactivateVoicesCommand>(element.get()));
    // Killing the voices goes last, since the commands before it need the note 60 voice.
    commands.push_back(std::make_unique<KillAllVoicesCommand>(element.get()));

    const auto counts = RealTimeProbe::CountDuring([&] {
        for (const auto& command : commands)
            command->ExecuteOnProcessing();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_FALSE(element->IsControllerSeen());
    EXPECT_FALSE(element->IsMacroChanged());
}

} // namespace
