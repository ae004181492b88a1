#include "vesk/synth/voices/VeskVoiceController.h"

#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include <gtest/gtest.h>

#include <bitset>

namespace {

using namespace VoiceEngineTest;
using DSP::Vesk::VeskVoiceController;

constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80;

// A pool of a 50 Hz sine at the root note, looping over whole periods: a hard cut at a quarter
// period would step by the full amplitude, while the sine itself moves by 2 pi 50 / 44100 of it
// per frame.
struct ClickEngine : Engine {
    ClickEngine() { EXPECT_TRUE(SetPool(0, {Sine(50.0, 2 * uint32_t(kRate))})); }

    // Amplitude of one steady voice, measured on a fresh engine.
    static float OneVoiceAmplitude()
    {
        ClickEngine e;
        e.Midi(kNoteOn, 60, 100);
        return Peak(e.Run(8820), 4410);
    }
};

constexpr uint32_t kQuarter = 221; // 50 Hz at 44100 Hz peaks 220.5 frames after its start

TEST(VeskVoiceControllerTest, HandOversStayBelowAClick)
{
    const float a = ClickEngine::OneVoiceAmplitude();
    ASSERT_GT(a, 0.1f);
    struct Case {
        const char* name;
        void (*setUp)(ClickEngine&);
        void (*event)(ClickEngine&); // at the quarter period of the held notes
        bool ends = false;
    };
    const Case cases[] = {
        {"steal, two voices, a third note",
         [](ClickEngine& e) {
             e.controller->SetVoiceLimit(2u);
             e.Midi(kNoteOn, 60, 100);
             e.Midi(kNoteOn, 57, 100);
         },
         [](ClickEngine& e) { e.Midi(kNoteOn, 55, 100); }},
        {"release", [](ClickEngine& e) { e.Midi(kNoteOn, 60, 100); }, [](ClickEngine& e) { e.Midi(kNoteOff, 60, 0); },
         true},
        {"stop all", [](ClickEngine& e) { e.Midi(kNoteOn, 60, 100); },
         [](ClickEngine& e) { e.controller->StopAllAndForgetKeys(); }, true},
        {"mono",
         [](ClickEngine& e) {
             e.controller->SetVoiceMode(VeskVoiceController::Mono);
             e.Midi(kNoteOn, 60, 100);
         },
         [](ClickEngine& e) { e.Midi(kNoteOn, 57, 100); }},
        {"legato",
         [](ClickEngine& e) {
             e.controller->SetVoiceMode(VeskVoiceController::Legato);
             e.Midi(kNoteOn, 60, 100);
         },
         [](ClickEngine& e) { e.Midi(kNoteOn, 57, 100); }},
        {"mono return to the held note",
         [](ClickEngine& e) {
             e.controller->SetVoiceMode(VeskVoiceController::Mono);
             e.Midi(kNoteOn, 60, 100);
             e.Midi(kNoteOn, 57, 100, 5 * 882);
         },
         [](ClickEngine& e) { e.Midi(kNoteOff, 57, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickEngine e;
        c.setUp(e);
        // The event lands exactly on a peak of the notes started at frame 0.
        const uint64_t at = 10 * 882 + kQuarter;
        std::vector<float> y;
        while (e.frame < at)
            e.Chunk(&y, e.frame + kChunk <= at ? kChunk : 1);
        c.event(e);
        // Long enough for the envelopes' 200 ms release and the stop fade after it.
        const std::vector<float> after = e.Run(13 * 882);
        y.insert(y.end(), after.begin(), after.end());
        EXPECT_LT(LargestStep(y, at - 2), 0.03f * a);
        if (c.ends) {
            EXPECT_EQ(e.controller->GetActiveVoiceCount(), 0u) << "the note must have ended within the check";
        }
    }
}

// The stolen voice fades over 20 ms from the start of the note's chunk; the retry comes 20 ms
// after the note. A note early in its chunk finds the fade one render short of its end at the
// retry and waits one retry more.
TEST(VeskVoiceControllerTest, AFullEngineRetriesTheNoteWhenTheStolenVoiceIsSilent)
{
    struct Case {
        uint32_t offset;
        bool releasedMeanwhile;
        uint32_t delay; // frames from the note to its start; 0 for never
    };
    for (const Case& c : {Case {20, false, 882}, Case {5, false, 2 * 882}, Case {20, true, 0}}) {
        SCOPED_TRACE(::testing::Message()
                     << "offset " << c.offset << (c.releasedMeanwhile ? ", note-off meanwhile" : ""));
        Engine e;
        ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
        e.controller->SetVoiceLimit(32u);
        for (uint8_t n = 0; n < 32; ++n)
            e.Midi(kNoteOn, uint8_t(40 + n), 100);
        e.Run(320);
        e.Midi(kNoteOff, 45, 0); // the oldest releasing voice
        e.Run(320);
        ASSERT_EQ(e.controller->GetActiveVoiceCount(), 32u);
        ASSERT_TRUE(e.controller->GetFreeList().empty());
        const uint32_t stolen = e.VoicesOf(45).at(0);

        const uint64_t noteFrame = e.frame + c.offset;
        e.Midi(kNoteOn, 100, 77, c.offset);
        e.Chunk();
        EXPECT_TRUE(e.VoicesOf(100).empty()) << "no voice was free";
        EXPECT_EQ(e.controller->GetVeskVoice(stolen)->GetTransition(), Instrument::Voice::FadingOut);
        if (c.releasedMeanwhile)
            e.Midi(kNoteOff, 100, 0, 100);
        const uint64_t startFrame = noteFrame + (c.delay ? c.delay : 3 * 882);
        while (e.frame + kChunk <= startFrame) {
            e.Chunk();
            ASSERT_TRUE(e.VoicesOf(100).empty()) << "started early, in the chunk ending at " << e.frame;
        }
        e.Chunk(); // holds startFrame
        std::bitset<128> keys;
        e.controller->GetKeyStates(keys);
        if (!c.delay) {
            EXPECT_TRUE(e.VoicesOf(100).empty());
            EXPECT_FALSE(keys[100]) << "a cancelled retry must not press the key again";
            continue;
        }
        ASSERT_EQ(e.VoicesOf(100), std::vector<uint32_t> {stolen});
        EXPECT_EQ(e.controller->GetVeskVoice(stolen)->GetVelocity(), 77) << "the retry keeps the note's velocity";
        EXPECT_TRUE(keys[100]);
        const float* out = e.controller->GetVeskVoice(stolen)->GetOutput()[0];
        const uint32_t startInChunk = uint32_t(startFrame - (e.frame - kChunk));
        for (uint32_t f = 0; f < startInChunk; ++f)
            EXPECT_EQ(out[f], 0.0f) << f;
    }
}

TEST(VeskVoiceControllerTest, SustainPedal)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    const auto releasing = [&](uint8_t note) {
        uint32_t count = 0;
        for (uint32_t i : e.VoicesOf(note))
            count += e.controller->GetVeskVoice(i)->IsReleasing() ? 1 : 0;
        return count;
    };

    // Down, play, release: held until the pedal goes up, released then.
    e.Midi(0xB0, 64, 127);
    e.Midi(kNoteOn, 60, 100);
    e.Midi(kNoteOff, 60, 0, 64);
    e.Run(320);
    EXPECT_EQ(releasing(60), 0u);
    e.Midi(0xB0, 64, 0, 5);
    e.Chunk();
    EXPECT_EQ(releasing(60), 1u);
    e.Run(3200);

    // Down, the same note twice, release: both remain; up: both are released.
    e.Midi(0xB0, 64, 100);
    e.Midi(kNoteOn, 62, 100);
    e.Midi(kNoteOn, 62, 100, 40);
    e.Midi(kNoteOff, 62, 0, 80);
    e.Run(320);
    ASSERT_EQ(e.VoicesOf(62).size(), 2u);
    EXPECT_EQ(releasing(62), 0u);
    EXPECT_EQ(e.controller->GetSustainedList().size(), 2u);
    e.Midi(0xB0, 64, 10);
    e.Chunk();
    EXPECT_EQ(releasing(62), 2u);
    EXPECT_TRUE(e.controller->GetSustainedList().empty());

    // A key still held when the pedal goes up keeps sounding.
    e.Run(3200);
    e.Midi(0xB0, 64, 64);
    e.Midi(kNoteOn, 64, 100);
    e.Run(64);
    e.Midi(0xB0, 64, 63);
    e.Chunk();
    EXPECT_EQ(e.VoicesOf(64).size(), 1u);
    EXPECT_EQ(releasing(64), 0u);
}

TEST(VeskVoiceControllerTest, VoiceLimitParksVoicesAndReturnsThem)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    e.controller->SetVoiceLimit(true, 4);
    EXPECT_EQ(e.controller->GetFreeList().size(), 4u);
    EXPECT_EQ(e.controller->GetParkedList().size(), 28u);
    for (uint8_t n = 0; n < 4; ++n)
        EXPECT_TRUE(e.controller->NoteOn(uint8_t(60 + n), 100));
    EXPECT_FALSE(e.controller->NoteOn(70, 100)) << "the fifth note steals and waits";
    EXPECT_EQ(e.controller->GetActiveVoiceCount(), 4u);
    e.Run(1000);
    EXPECT_TRUE(e.controller->NoteOn(70, 100));
    EXPECT_EQ(e.controller->GetActiveVoiceCount(), 4u);

    // Lowering the limit below the active count parks the oldest voices at once.
    e.controller->SetVoiceLimit(true, 2);
    EXPECT_EQ(e.controller->GetActiveVoiceCount(), 2u);
    EXPECT_EQ(e.controller->GetFreeList().size() + e.controller->GetParkedList().size(), 30u);
    EXPECT_TRUE(e.controller->GetFreeList().empty());

    e.controller->SetVoiceLimit(false, 0);
    EXPECT_TRUE(e.controller->GetParkedList().empty());
    EXPECT_EQ(e.controller->GetFreeList().size() + e.controller->GetActiveVoiceCount(), 32u);
}

TEST(VeskVoiceControllerTest, PitchWheels)
{
    Engine e;
    struct Case {
        uint8_t lsb, msb;
        float cents;
    };
    for (const Case& c :
         {Case {0, 0, -200.0f}, Case {127, 127, 200.0f}, Case {0, 64, 200.0f * (16384.0f / 16383.0f - 1.0f)}}) {
        e.Midi(0xE0, c.lsb, c.msb);
        e.Chunk();
        ASSERT_TRUE(e.controller->NoteOn(60, 100));
        EXPECT_NEAR(e.controller->GetVeskVoice(e.VoicesOf(60).back())->GetPitchBend(), c.cents, 1e-3f);
    }
    e.controller->SetPitchWheel(-8192.0f);
    for (uint32_t i : e.controller->GetActiveList())
        EXPECT_NEAR(e.controller->GetVeskVoice(i)->GetPitchBend(), -200.0f * 8192.0f / 8191.0f, 1e-3f);
    e.synth->global.pitchBendUp = 0.0f;
    e.controller->SetPitchWheel(8191.0f);
    EXPECT_EQ(e.controller->GetVeskVoice(e.controller->GetActiveList().front())->GetPitchBend(), 0.0f);
}

// The UI remembers each wheel move before its command reaches the audio thread: a command
// that arrives after a newer move reaches the voices but leaves the newer position where the UI
// reads it, which the wheel's return to centre steps from. The MIDI wheel, later, still moves it.
TEST(VeskVoiceControllerTest, AnOlderWheelCommandDoesNotPutItsPositionBack)
{
    Engine e;
    ASSERT_TRUE(e.controller->NoteOn(60, 100));
    const uint32_t first = e.controller->RememberBend(150.0f);
    const uint32_t second = e.controller->RememberBend(100.0f);
    e.controller->SetPitchWheel(6000.0f, first);
    EXPECT_EQ(e.controller->GetRememberedBend(), 100.0f);
    EXPECT_NEAR(e.controller->GetVeskVoice(e.VoicesOf(60).back())->GetPitchBend(), 6000.0f / 8191.0f * 200.0f, 1e-3f);
    e.controller->SetPitchWheel(4095.5f, second);
    EXPECT_NEAR(e.controller->GetRememberedBend(), 100.0f, 1e-3f);
    e.Midi(0xE0, 0, 0);
    e.Chunk();
    EXPECT_EQ(e.controller->GetRememberedBend(), -200.0f);
}

TEST(VeskVoiceControllerTest, PressureReachesTheVoicesOfItsNote)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    ASSERT_TRUE(e.controller->NoteOn(60, 100));
    ASSERT_TRUE(e.controller->NoteOn(62, 100));
    e.Midi(0xA0, 62, 90);
    e.Chunk();
    EXPECT_EQ(e.controller->GetVeskVoice(e.VoicesOf(62)[0])->GetPressure(), 90);
    EXPECT_EQ(e.controller->GetVeskVoice(e.VoicesOf(60)[0])->GetPressure(), 0);
    e.Midi(0xD0, 33, 0);
    e.Chunk();
    for (uint32_t i : e.controller->GetActiveList())
        EXPECT_EQ(e.controller->GetVeskVoice(i)->GetPressure(), 33);
}

// The channel's pressure is the channel's state: a note started after it hears it; a key's own
// pressure stays that key's.
TEST(VeskVoiceControllerTest, ANoteStartsWithTheChannelsPressureNotAnotherKeys)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    e.Midi(0xD0, 70, 0);
    e.Chunk();
    ASSERT_TRUE(e.controller->NoteOn(60, 100));
    EXPECT_EQ(e.controller->GetVeskVoice(e.VoicesOf(60)[0])->GetPressure(), 70);
    e.Midi(0xA0, 60, 90);
    e.Chunk();
    ASSERT_TRUE(e.controller->NoteOn(62, 100));
    EXPECT_EQ(e.controller->GetVeskVoice(e.VoicesOf(62)[0])->GetPressure(), 70);
    EXPECT_EQ(e.controller->GetVeskVoice(e.VoicesOf(60)[0])->GetPressure(), 90);
}

TEST(VeskVoiceControllerTest, MonoReturnsToTheHeldNoteAndGlidesFromTheReleasedOne)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    e.controller->SetVoiceMode(VeskVoiceController::Mono);
    e.synth->global.glideTime = 100.0f;
    e.Midi(kNoteOn, 60, 100);
    e.Run(320);
    e.Midi(kNoteOn, 64, 100);
    e.Run(3200);
    const uint32_t c = e.VoicesOf(60).at(0);
    EXPECT_EQ(e.controller->GetVeskVoice(c)->GetTransition(), Instrument::Voice::Silenced);
    e.Midi(kNoteOff, 64, 0);
    e.Chunk();
    auto held = e.controller->GetVeskVoice(c);
    EXPECT_EQ(held->GetTransition(), Instrument::Voice::FadingIn);
    ASSERT_TRUE(held->GetGlideSource());
    EXPECT_EQ(held->GetGlideSource()->GetNote(), 64);
}

TEST(VeskVoiceControllerTest, ReactivationRestartsOnlyTheHeldVoices)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    e.Midi(kNoteOn, 60, 100);
    e.Midi(kNoteOn, 62, 100);
    e.Run(3200);
    e.Midi(kNoteOff, 62, 0);
    e.Chunk();
    const auto held = e.controller->GetVeskVoice(e.VoicesOf(60).at(0));
    const auto released = e.controller->GetVeskVoice(e.VoicesOf(62).at(0));
    const int64_t heldBefore = held->GetPoolPlayPosition(0), releasedBefore = released->GetPoolPlayPosition(0);
    ASSERT_GT(heldBefore, 3000);
    e.controller->ReactivateVoices();
    e.Chunk();
    EXPECT_LT(held->GetPoolPlayPosition(0), heldBefore) << "started again";
    EXPECT_GE(released->GetPoolPlayPosition(0), releasedBefore) << "played on";
    EXPECT_TRUE(released->IsReleasing());
}

TEST(VeskVoiceControllerTest, ResetForgetsKeysAndVoicesButNotThePedal)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
    e.Midi(0xB0, 64, 127);
    e.Midi(kNoteOn, 60, 100);
    e.Run(64);
    e.controller->ResetVoices();
    std::bitset<128> keys;
    e.controller->GetKeyStates(keys);
    EXPECT_TRUE(keys.none());
    EXPECT_TRUE(e.controller->IsSustainDown());
    e.Chunk();
    EXPECT_EQ(e.controller->GetActiveVoiceCount(), 0u);
    EXPECT_EQ(e.controller->GetFreeList().size(), 32u);
}

TEST(VeskVoiceControllerTest, CollectedListsStayWithinTheirReserve)
{
    Engine e;
    std::vector<DSP::Vesk::VeskVoice*> all;
    all.reserve(32);
    e.controller->CollectVoices(all);
    ASSERT_EQ(all.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(all[i]->GetIndex(), i);
    std::vector<DSP::Vesk::VeskVoice*> some;
    some.reserve(5);
    e.controller->CollectFreeAndActiveVoices(some);
    EXPECT_EQ(some.size(), 5u);
    EXPECT_EQ(some.capacity(), 5u);
}

// The time-stretch instance manager's view: parked voices are not usable.
TEST(VeskVoiceControllerTest, UsableVoicesLeaveOutTheParked)
{
    Engine e;
    DSP::Vesk::TarshVoiceAccess& access = *e.controller;
    std::vector<Instrument::Voice*> usable;
    usable.reserve(32);
    access.SetVoiceLimit(true, 6);
    access.CollectUsableVoices(usable);
    EXPECT_EQ(usable.size(), 6u);
    EXPECT_EQ(e.controller->GetParkedList().size(), 26u);
    for (Instrument::Voice* voice : usable)
        EXPECT_EQ(std::count(e.controller->GetParkedList().begin(), e.controller->GetParkedList().end(),
                             static_cast<DSP::Vesk::VeskVoice*>(voice)->GetIndex()),
                  0);
    access.SetVoiceLimit(false, 0);
    usable.clear();
    access.CollectUsableVoices(usable);
    EXPECT_EQ(usable.size(), 32u);
    std::vector<Instrument::Voice*> all;
    all.reserve(32);
    access.CollectVoices(all);
    EXPECT_EQ(all.size(), 32u);
}

} // namespace
