/*
 * Sends raw MIDI messages through processing blocks and checks the element's response: notes and
 * all-notes-off, control changes, the mod wheel, and learned controllers that set parameters
 * through a remapper. A message takes effect in the Block() that follows it, so each expectation
 * comes after one.
 */
#include "ElementCommandFixture.h"
#include "vesk/plugin/synth/RemapperFixture.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>

namespace {

// Passed to GetFloatParamValue as an index, so it must change if the mod wheel's parameter moves.
constexpr uint32_t kModWheelIndex = 276;

using VeskElementMidiTest = ElementCommandFixture;

TEST_F(VeskElementMidiTest, AllNotesOffStopsEveryVoiceAndForgetsTheKeys)
{
    LoadPool0();
    for (uint8_t controller : {uint8_t(123), uint8_t(124)}) {
        SCOPED_TRACE(int(controller));
        Midi(0x90, 60, 100);
        Midi(0x91, 67, 100);
        Block();
        ASSERT_EQ(Active(), 2u);
        std::bitset<128> keys;
        element->GetKeyStates(keys);
        EXPECT_TRUE(keys[60] && keys[67]);
        // The notes came on two channels and this arrives on a third, yet both stop: the channel
        // is not compared.
        Midi(0xB2, controller, 0);
        for (int i = 0; i < 1000 && Active() != 0; ++i)
            Block();
        EXPECT_EQ(Active(), 0u);
        element->GetKeyStates(keys);
        EXPECT_TRUE(keys.none());
        EXPECT_EQ(element->GetLastController(), controller);
    }
}

TEST_F(VeskElementMidiTest, EveryControlChangeIsSeenAndTheModWheelSetsItsParameter)
{
    Midi(0xB0, 1, 64);
    Block();
    EXPECT_EQ(element->GetFloatParamValue(0, kModWheelIndex), 64.0f);
    EXPECT_EQ(element->GetLastModWheel(), 64u);
    EXPECT_TRUE(element->IsControllerSeen());
    EXPECT_EQ(element->GetLastController(), 1);

    element->ClearControllerSeen();
    Midi(0xBF, 74, 3);
    Block();
    EXPECT_TRUE(element->IsControllerSeen());
    EXPECT_EQ(element->GetLastController(), 74);
    EXPECT_EQ(element->GetFloatParamValue(0, kModWheelIndex), 64.0f);
    // Other messages are not control changes.
    element->ClearControllerSeen();
    // Note number 1 equals the mod wheel's controller number, so only the status byte tells them
    // apart.
    Midi(0x90, 1, 100);
    Midi(0xE0, 0, 64);
    Block();
    EXPECT_FALSE(element->IsControllerSeen());
}

TEST_F(VeskElementMidiTest, ALearnedControllerSetsItsParameterAndAsksTheHostToUpdate)
{
    Midi(0xB0, 7, 127);
    Block(); // no remapper yet
    EXPECT_EQ(host.updates, 0);

    RemapperFixture::World world;
    // The remapper is part of the local world, so the pointer gets a deleter that does nothing.
    element->SetParamRemapper(std::shared_ptr<ParamRemapper>(&world.remapper, [](ParamRemapper*) {}));
    ASSERT_TRUE(world.remapper.AddMapping(String("7"), RemapperFixture::Key("Linear")));
    world.Deliver();
    Midi(0xB0, 7, 127);
    Block();
    EXPECT_EQ(world.set.knobs->linear, 1.0f);
    EXPECT_EQ(host.updates, 1);
    Midi(0xB0, 8, 127); // not learned
    Block();
    EXPECT_EQ(host.updates, 1);
    // The element outlives the world and must let go of its remapper first.
    element->SetParamRemapper(nullptr);
}

} // namespace
