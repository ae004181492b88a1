/*
 * Plays notes through a whole voice engine and measures both the rendered sound and the state the
 * voice reports. A typical test sets up a fresh Engine, puts a sample in pool 0, changes the
 * global or pool settings, starts a note and renders with Run or Chunk. Notes sent with Midi start
 * only while a chunk is rendered, so VoicesOf is asked after rendering, whereas the controller's
 * NoteOn takes a voice at once. Where the absolute level does not matter, results are compared
 * with a reference rendering.
 */
#include "vesk/synth/voices/VeskVoice.h"

#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/filter/VeskFilter.h"
#include "vesk/plugin/effects/EffectTestSupport.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/pools/Sample.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace VoiceEngineTest;

// Takes times in seconds and frequencies in Hz; the region wants frames, so 0.5 s becomes frame
// 22050 at 44100 Hz.
std::shared_ptr<const DSP::Region> Rect(double t0, double t1, double f0, double f1)
{
    return std::make_shared<const DSP::Region>(t0 * kRate, t1 * kRate, f0, f1, 0.0f);
}

// Both times are in seconds from the start of y, with no bounds check: y must be at least t1 long.
std::vector<float> Slice(const std::vector<float>& y, double t0, double t1)
{
    return std::vector<float>(y.begin() + ptrdiff_t(t0 * kRate), y.begin() + ptrdiff_t(t1 * kRate));
}

// Converts an amplitude ratio, not a power ratio: 0.0001 gives -80 dB.
double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST(VeskVoiceTest, ANotePlaysOnlyTheSelectedContent)
{
    std::vector<float> clip = Sine(500.0, 2 * uint32_t(kRate), 0.25);
    const std::vector<float> high = Sine(2000.0, 2 * uint32_t(kRate), 0.25);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] += high[i];
    struct Case {
        uint8_t note;
        double kept, dropped; // Hz in the output
    };
    // Note 72 plays the clip at double speed, so the kept 500 Hz comes out at 1000 Hz. That is
    // outside 300 to 800 Hz, which shows that the selection applies to the clip's own frequencies
    // and not to the output's.
    for (const Case& c : {Case {60, 500.0, 2000.0}, Case {72, 1000.0, 4000.0}}) {
        SCOPED_TRACE(int(c.note));
        Engine e;
        ASSERT_TRUE(e.SetPool(0, {clip}, Rect(0.0, 2.0, 300.0, 800.0)));
        // Even at double speed the 2 s clip lasts 1 s, longer than the 0.8 s rendered, so the loop
        // is not needed.
        e.synth->pools[0].loopEnabled = false;
        e.Midi(0x90, c.note, 100);
        // The first quarter second is left out to keep the note's onset from the measurement. The
        // half second that remains holds whole periods of all four tones.
        const std::vector<float> y = Slice(e.Run(uint32_t(kRate * 0.8)), 0.25, 0.75);
        const double kept = ToneLevel(y, c.kept);
        // The ratio below says nothing about whether the note sounded at all, hence this absolute
        // floor.
        EXPECT_GT(kept, 0.01);
        EXPECT_LT(Db(ToneLevel(y, c.dropped) / kept), -80.0);
    }
}

TEST(VeskVoiceTest, ATimeLimitedSelectionPlaysItsSecondAndStops)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(500.0, 2 * uint32_t(kRate), 0.5)}, Rect(0.5, 1.5, 0.0, 22050.0)));
    e.synth->pools[0].loopEnabled = false;
    e.Midi(0x90, 60, 100);
    // Playback begins at the selection's start, so the second from 0.5 to 1.5 s of the clip is
    // heard from 0 to 1 s. The two windows stay 20 ms before and 50 ms after that end.
    const std::vector<float> y = e.Run(uint32_t(kRate * 1.6));
    EXPECT_GT(Peak(y, size_t(0.9 * kRate), size_t(0.98 * kRate)), 0.1f);
    EXPECT_LT(Peak(y, size_t(1.05 * kRate)), 1e-4f);
}

TEST(VeskVoiceTest, VelocityGain)
{
    struct Case {
        bool enabled;
        float amount, amplitudeAmount;
        uint8_t velocity;
        float gain;
    };
    // With k = amount x amplitudeAmount / 10000, the gains fit 1 - k x (1 - velocity / 127) for a
    // positive k and 1 - |k| x velocity / 127 for a negative one. For 50, 60 and velocity 0, k is
    // 0.3 and the gain 0.7. A switched-off modulation gives 1.
    const Case cases[] = {
        {true, 100.0f, 100.0f, 0, 0.0f},  {true, 100.0f, -100.0f, 0, 1.0f}, {true, 100.0f, -100.0f, 127, 0.0f},
        {true, 100.0f, 60.0f, 127, 1.0f}, {true, 50.0f, 60.0f, 0, 0.7f},    {false, 100.0f, 100.0f, 0, 1.0f},
    };
    // Rendered with the engine's default settings. The peak comparison below relies on velocity
    // 100 having a gain of 1 there.
    Engine reference;
    ASSERT_TRUE(reference.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
    ASSERT_TRUE(reference.controller->NoteOn(60, 100));
    // Measures from 50 ms on, past the onset; the 2205 frames left are 25 periods of the 500 Hz
    // tone.
    const float full = Peak(reference.Run(4410), 2205);
    ASSERT_GT(full, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " " << c.amplitudeAmount << " v" << int(c.velocity));
        Engine e;
        ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
        e.synth->global.modSwitches[0] = c.enabled;
        e.synth->global.modAmounts[0] = c.amount;
        e.synth->global.modAmounts[1] = c.amplitudeAmount;
        ASSERT_TRUE(e.controller->NoteOn(60, c.velocity)); // the on-screen keyboard may send velocity 0
        const float peak = Peak(e.Run(4410), 2205);
        EXPECT_NEAR(e.controller->GetVeskVoice(e.VoicesOf(60).at(0))->GetVelocityGain(), c.gain, 1e-6f);
        EXPECT_NEAR(peak, c.gain * full, 1e-3f);
    }
}

TEST(VeskVoiceTest, VelocityGainFollowsTheAmountsWhileTheNoteHolds)
{
    // One held note, each input moved in turn: the gain of the next chunk is the one worked
    // out from the inputs as they are then, never one left over from before.
    struct Step {
        bool enabled;
        float amount, amplitudeAmount;
        float gain;
    };
    // The last row repeats the first, so the gain must also find its way back to 0 after the
    // others. At velocity 0 the row with 100 and 60 gives 1 - 1.0 x 0.6 = 0.4.
    const Step steps[] = {
        {true, 100.0f, 100.0f, 0.0f}, {true, 50.0f, 60.0f, 0.7f},  {false, 50.0f, 60.0f, 1.0f},
        {true, 50.0f, 60.0f, 0.7f},   {true, 100.0f, 60.0f, 0.4f}, {true, 100.0f, -100.0f, 1.0f},
        {true, 100.0f, 100.0f, 0.0f},
    };
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
    // Goes straight to the controller because a MIDI note-on with velocity 0 means a note-off.
    ASSERT_TRUE(e.controller->NoteOn(60, 0));
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.enabled << " " << s.amount << " " << s.amplitudeAmount);
        e.synth->global.modSwitches[0] = s.enabled;
        e.synth->global.modAmounts[0] = s.amount;
        e.synth->global.modAmounts[1] = s.amplitudeAmount;
        e.Run(441);
        EXPECT_NEAR(e.controller->GetVeskVoice(e.VoicesOf(60).at(0))->GetVelocityGain(), s.gain, 1e-6f);
    }
}

TEST(VeskVoiceTest, KeyTrackingScalesTheCutoff)
{
    struct Case {
        float tracking;
        uint8_t note;
        float scale;
    };
    // The expected scale is 2 to the power of tracking / 100 x (note - 60) / 12. For -200 and note
    // 66 that is 2 to the power of -2 x 0.5, so 0.5; at note 60 the tracking makes no difference.
    for (const Case& c : {Case {100.0f, 72, 2.0f}, Case {100.0f, 48, 0.5f}, Case {100.0f, 60, 1.0f},
                          Case {0.0f, 84, 1.0f}, Case {-200.0f, 66, 0.5f}}) {
        Engine e;
        ASSERT_TRUE(e.SetPool(0, {Sine(50.0, uint32_t(kRate))}));
        e.synth->global.filterEnabled = true;
        e.synth->global.keyTracking = c.tracking;
        ASSERT_TRUE(e.controller->NoteOn(c.note, 100));
        e.Chunk();
        EXPECT_FLOAT_EQ(e.controller->GetVeskVoice(e.VoicesOf(c.note).at(0))->GetFilter()->GetCutoffScale(), c.scale)
            << c.tracking << " " << int(c.note);
    }
}

// Noise played at the same speed for every note ("Fixed"): an octave up with full tracking
// filters exactly as the doubled cutoff does without tracking.
TEST(VeskVoiceTest, KeyTrackingMovesTheLowPassCornerAnOctave)
{
    // The fixed seed makes the run repeatable, and the three renderings share this one clip, so
    // they can differ only by their filter settings.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> noise(size_t(kRate), 0.0f);
    for (float& x : noise)
        x = uniform(random);
    const auto render = [&](float cutoff, float tracking, uint8_t note) {
        Engine e;
        EXPECT_TRUE(e.SetPool(0, {noise}));
        e.synth->pools[0].pitchMode = DSP::Vesk::Sample::kPitchFixed;
        e.synth->global.filterEnabled = true;
        e.synth->global.filterMode = 0;
        e.synth->global.cutoff.value = cutoff;
        e.synth->global.keyTracking = tracking;
        e.Midi(0x90, note, 100);
        return e.Run(8192);
    };
    // Tracking of 100 at note 72 doubles 1000 Hz to 2000 Hz, which the second rendering sets
    // directly. The third stays at 1000 Hz and shows how much an octave changes the sound.
    const std::vector<float> tracked = render(1000.0f, 100.0f, 72);
    const std::vector<float> doubled = render(2000.0f, 0.0f, 72);
    const std::vector<float> untracked = render(1000.0f, 0.0f, 72);
    double difference = 0.0, moved = 0.0, power = 0.0;
    for (size_t i = 0; i < tracked.size(); ++i) {
        difference += std::pow(tracked[i] - doubled[i], 2.0);
        moved += std::pow(untracked[i] - doubled[i], 2.0);
        power += std::pow(doubled[i], 2.0);
    }
    // Keeps the ratios below from dividing by the power of a silent rendering. A ratio of 1e-8 is
    // -80 dB.
    ASSERT_GT(power, 1.0);
    EXPECT_LT(difference / power, 1e-8);
    EXPECT_GT(moved / power, 1e-2) << "the corner must matter for the comparison to mean anything";
}

TEST(VeskVoiceTest, MasterGainAndPan)
{
    const auto peaks = [](uint32_t channels, float gain, float pan) {
        Engine e(kRate, channels);
        EXPECT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
        // Set on all voices, since the test does not choose which one the note will take.
        for (uint32_t i = 0; i < 32; ++i) {
            e.controller->GetVeskVoice(i)->SetMasterGain(gain);
            e.controller->GetVeskVoice(i)->SetMasterPan(pan);
        }
        e.Midi(0x90, 60, 100);
        // Rendered and thrown away, so that the onset is over before the peaks are taken.
        e.Run(4410);
        std::vector<float> left, right;
        for (int i = 0; i < 100; ++i) {
            e.Chunk(&left);
            // The last channel is the right one in stereo and channel 0 in mono, where both peaks
            // therefore come from the same buffer.
            const float* r = e.controller->GetOutputBuffers()[channels - 1];
            right.insert(right.end(), r, r + kChunk);
        }
        return std::pair(Peak(left), Peak(right));
    };
    const auto [left, right] = peaks(2, 1.0f, 0.0f);
    ASSERT_GT(left, 0.1f);
    EXPECT_NEAR(right, left, 1e-4f);
    const auto [halfLeft, halfRight] = peaks(2, 0.5f, 0.0f);
    EXPECT_NEAR(halfLeft, 0.5f * left, 1e-4f);
    const auto [hardLeft, hardRight] = peaks(2, 1.0f, 100.0f);
    EXPECT_LT(hardLeft, 1e-3f * left);
    // Panning hard to one side also raises that side above its centre level, so it is not just the
    // other side being muted.
    EXPECT_GT(hardRight, right);
    // A one-channel voice has no pan step.
    const auto [mono, same] = peaks(1, 1.0f, 0.0f);
    const auto [monoPanned, samePanned] = peaks(1, 1.0f, 100.0f);
    EXPECT_GT(mono, 0.1f);
    EXPECT_FLOAT_EQ(monoPanned, mono);
}

TEST(VeskVoiceTest, APolyNoteGlidesFromThePreviousNotesVoiceEvenWhenItIsReleasing)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
    e.synth->global.glideTime = 100.0f;
    e.Midi(0x90, 60, 100);
    // The key goes up at frame 64 and the next note starts at frame 128, so the first voice is
    // already releasing when it is picked as the glide source.
    e.Midi(0x80, 60, 0, 64);
    e.Midi(0x90, 67, 100, 128);
    e.Run(320);
    const uint32_t first = e.VoicesOf(60).at(0), second = e.VoicesOf(67).at(0);
    EXPECT_TRUE(e.controller->GetVeskVoice(first)->IsReleasing());
    EXPECT_EQ(e.controller->GetVeskVoice(second)->GetGlideSource(), e.controller->GetVeskVoice(first));

    // Without a glide time the new voice must have no source, although note 67 is still held.
    e.synth->global.glideTime = 0.0f;
    e.Midi(0x90, 70, 100);
    e.Chunk();
    EXPECT_FALSE(e.controller->GetVeskVoice(e.VoicesOf(70).at(0))->GetGlideSource());
}

TEST(VeskVoiceTest, APoolsKeyRangeSilencesTheNotesOutsideIt)
{
    // Both ends of the range belong to it: 60 and 72 sound, 59 and 73 do not. Outside it the
    // output must be exactly zero, not merely quiet.
    for (const uint8_t note : {59, 60, 72, 73}) {
        Engine e;
        ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
        e.synth->pools[0].lowNote = 60.0f;
        e.synth->pools[0].highNote = 72.0f;
        e.Midi(0x90, note, 100);
        const float peak = Peak(e.Run(4410));
        if (note == 59 || note == 73)
            EXPECT_EQ(peak, 0.0f) << int(note);
        else
            EXPECT_GT(peak, 0.1f) << int(note);
    }
}

TEST(VeskVoiceTest, ALegatoNoteTakesOverThePreviousVoicesEnvelopes)
{
    Engine e;
    ASSERT_TRUE(e.SetPool(0, {Sine(500.0, uint32_t(kRate))}));
    e.controller->SetVoiceMode(DSP::Vesk::VeskVoiceController::Legato);
    e.Midi(0x90, 60, 100);
    // Long enough to carry the envelopes far beyond one chunk, so an envelope started afresh could
    // not pass the check below.
    e.Run(3200);
    const auto first = e.controller->GetVeskVoice(e.VoicesOf(60).at(0));
    const uint32_t reached = first->GetModulationSources()->GetEnvelope(0)->GetEngine().GetNotePosition();
    ASSERT_GT(reached, 0u);
    e.Midi(0x90, 62, 100);
    e.Chunk();
    const auto second = e.controller->GetVeskVoice(e.VoicesOf(62).at(0));
    // All the envelopes started with the same note, so the position read from the first serves as
    // the lower bound for the others.
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_GE(second->GetModulationSources()->GetEnvelope(n)->GetEngine().GetNotePosition(), reached) << n;

    // In "Poly" a new note starts its envelopes afresh.
    e.controller->SetVoiceMode(DSP::Vesk::VeskVoiceController::Poly);
    e.Midi(0x90, 64, 100);
    e.Chunk();
    const auto third = e.controller->GetVeskVoice(e.VoicesOf(64).at(0));
    EXPECT_LE(third->GetModulationSources()->GetEnvelope(0)->GetEngine().GetNotePosition(), kChunk);
}

// A pool's send level reaches the canopy's bus smoothed over 50 ms, scaled by 0.25, and takes
// the voice's stop fade.
TEST(VeskVoiceTest, SendsGlideToTheirLevelAndFadeWithTheVoice)
{
    EffectTest::Host host; // outlives the canopy the engine holds
    Engine e;
    e.synth->canopy = std::make_shared<DSP::Vesk::EffectsCanopy>(&host, kRate, 1);
    e.synth->canopy->SetBoolParamValue(EffectTest::kProcessing, DSP::Vesk::EffectsCanopy::kReverbSendEnabled, true);
    // A constant signal keeps the player's output away from zero crossings, where the ratio taken
    // by level would be useless.
    ASSERT_TRUE(e.SetPool(0, {std::vector<float>(uint32_t(kRate), 0.5f)}));
    e.Midi(0x90, 60, 100);
    e.Run(4410);
    const uint32_t v = e.VoicesOf(60).at(0);
    const DSP::Vesk::VeskVoice& voice = *e.controller->GetVeskVoice(v);
    // Send level in force at the last frame of the chunk: the bus over the player's output.
    const auto level = [&](uint32_t bus, uint32_t frame = kChunk - 1) {
        const float played = voice.GetGenerator(0)->GetOutputChannel(0)[frame];
        // Dividing by the player's output cancels the sample's level. Silence counts as level 0
        // instead of dividing by zero.
        return played == 0.0f ? 0.0f : e.synth->canopy->GetSendBuffer(bus, 0)[frame] / played;
    };
    EXPECT_EQ(level(3), 0.0f);

    e.synth->pools[0].sendFactors[3] = 0.8f; // reverb
    e.synth->pools[0].sendFactors[0] = 1.0f; // delay, whose send is off
    const uint32_t chunks = uint32_t(0.05 * kRate) / kChunk;
    e.Run(chunks * kChunk);
    // The chunk count is rounded down, so t is just under 1 and the send has covered about 63
    // percent of its way to 0.8 x 0.25 = 0.2.
    const double t = double(chunks * kChunk) / (0.05 * kRate);
    EXPECT_NEAR(level(3), 0.2 * (1.0 - std::exp(-t)), 0.002);
    EXPECT_EQ(level(2), 0.0f);
    // Ten more time constants, after which what is left of the glide is far below the tolerance.
    e.Run(uint32_t(0.5 * kRate));
    EXPECT_NEAR(level(3), 0.2f, 1e-4f);

    e.controller->StopAllAndForgetKeys();
    const std::vector<float>& fade = voice.GetFadeOutTable();
    // The fade starts with the next chunk's first frame, so position indexes the table directly,
    // and the loop stops before a chunk would reach past its end. The player's own output does not
    // take the fade, which is why the ratio shows it.
    for (uint32_t position = 0; position + kChunk < fade.size(); position += kChunk) {
        e.Chunk();
        for (uint32_t f = 0; f < kChunk; f += 7)
            EXPECT_NEAR(level(3, f), 0.2f * fade[position + f], 1e-4f) << position + f;
    }
}

// A modulated send takes the value of the chunk's last frame: a chunk shorter than the buffer
// leaves the buffer's tail as the module input cleared it, not as a send level.
TEST(VeskVoiceTest, ModulatedSendReadsTheLastFrameOfAShortChunk)
{
    // The two short chunks would read a cleared 0 if the level came from the buffer's last
    // element. The full one covers the case where both places are the same.
    for (const uint32_t frames : {6u, 31u, kChunk}) {
        EffectTest::Host host; // outlives the canopy the engine holds
        Engine e;
        e.synth->canopy = std::make_shared<DSP::Vesk::EffectsCanopy>(&host, kRate, 1);
        e.synth->canopy->SetBoolParamValue(EffectTest::kProcessing, DSP::Vesk::EffectsCanopy::kReverbSendEnabled, true);
        ASSERT_TRUE(e.SetPool(0, {std::vector<float>(uint32_t(kRate), 0.5f)}));
        // As the pool module's "ReverbSend" input holds it after a chunk of `frames`.
        auto send = std::make_shared<Instrument::PatchableBuffer<float>>(kChunk);
        std::fill(send->values.begin(), send->values.end(), 0.0f);
        std::fill_n(send->values.begin(), frames, 0.8f);
        send->valid = true;
        // All voices share the one buffer, and it is connected before the note so that the first
        // chunk already uses it.
        for (uint32_t v = 0; v < 32; ++v)
            e.controller->GetVeskVoice(v)->SetPoolSendInput(0, 3, send);

        e.Midi(0x90, 60, 100);
        e.Chunk(nullptr, frames);
        const uint32_t v = e.VoicesOf(60).at(0);
        const float played = e.controller->GetVeskVoice(v)->GetGenerator(0)->GetOutputChannel(0)[frames - 1];
        // The division below needs a player that has sounded by the chunk's last frame.
        ASSERT_NE(played, 0.0f) << frames;
        // The first chunk takes its level at once: 0.8 x 0.25.
        EXPECT_NEAR(e.synth->canopy->GetSendBuffer(3, 0)[frames - 1] / played, 0.2f, 1e-5f) << frames;
    }
}

} // namespace
