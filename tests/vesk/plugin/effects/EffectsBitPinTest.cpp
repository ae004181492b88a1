// The reverb's, the distortion's, the chorus's and the delay's renders pinned to the bit: scenes
// whose settings glide, jump and settle, and whose input falls silent and comes back, hash to the
// values the code gave before it was reshaped (the per-sample work hoisted out of the sample
// loops; the delay's lines and feedback step written once for every mode). The hashes are of the
// exact float bits, so any change of arithmetic shows.

#include "vesk/effects/ChorusEffect.h"
#include "vesk/effects/Delay.h"
#include "vesk/effects/Distortion.h"
#include "vesk/effects/Reverb.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using namespace EffectTest;

constexpr float kRate = 44100.0f;
constexpr uint32_t kBlock = 64;

uint64_t Hash(const Channels& channels)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto& channel : channels) {
        for (const float v : channel) {
            h ^= std::bit_cast<uint32_t>(v);
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Noise for frames [0, sound) and [again, again + sound), silence between.
Channels BurstsWithSilence(uint32_t channelCount, std::size_t sound, std::size_t again, std::size_t frames)
{
    Channels channels(channelCount, std::vector<float>(frames, 0.0f));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (auto& channel : channels)
        for (std::size_t i = 0; i < sound; ++i) {
            channel[i] = uniform(random);
            channel[again + i] = uniform(random);
        }
    return channels;
}

// Noise bursts with a silence between, run in stages with changes[k] applied from the
// processing side at frame changes[k].first; the hash of what comes out.
template <typename E>
uint64_t RenderHash(E& element, const std::vector<std::pair<std::size_t, std::function<void(E&)>>>& changes,
                    std::size_t frames = 40000)
{
    Channels channels = BurstsWithSilence(element.GetChannelCount(), 4000, 30000, frames);
    std::size_t done = 0;
    for (std::size_t k = 0; k <= changes.size(); ++k) {
        const std::size_t to = k < changes.size() ? changes[k].first : channels[0].size();
        Channels part(channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c)
            part[c].assign(channels[c].begin() + std::ptrdiff_t(done), channels[c].begin() + std::ptrdiff_t(to));
        RunBlocks(element, part, kBlock);
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::copy(part[c].begin(), part[c].end(), channels[c].begin() + std::ptrdiff_t(done));
        done = to;
        if (k < changes.size())
            changes[k].second(element);
    }
    return Hash(channels);
}

// What a case sets up and the hash it renders to.
struct Case {
    uint32_t setting; // the channel format, or the distortion's type
    uint64_t hash;
};

TEST(EffectsBitPinTest, ReverbRendersToTheBit)
{
    using DSP::Reverb::Reverb;
    for (const Case& c : {Case {1, 0x751ffc66d3cb6317ull}, Case {0, 0x416c273d86facdcdull}}) {
        Host host;
        Reverb reverb(&host, kRate, c.setting);
        const uint64_t hash = RenderHash<Reverb>(
            reverb, {{6000,
                      [](Reverb& r) {
                          r.SetFloatParamValue(kProcessing, 4, 3.0f);  // Decay
                          r.SetFloatParamValue(kProcessing, 3, 20.0f); // Color
                          r.SetFloatParamValue(kProcessing, 5, 90.0f); // Damping
                          r.SetFloatParamValue(kProcessing, 8, 70.0f); // Mix
                          r.SetFloatParamValue(kProcessing, 7, 1.5f);  // Width
                      }},
                     {20000, [](Reverb& r) { r.SetEnumParamValue(kProcessing, 11, 2u); }}});
        EXPECT_EQ(hash, c.hash) << "format " << c.setting << ": 0x" << std::hex << hash;
    }
}

TEST(EffectsBitPinTest, DistortionRendersToTheBit)
{
    using DSP::Distortion::Distortion;
    for (const Case& c :
         {Case {Distortion::kTube, 0xa421c61b5c43c52cull}, Case {Distortion::kScream, 0xa18fae3ca3a29530ull}}) {
        Host host;
        Distortion distortion(&host, kRate, 1);
        distortion.SetEnumParamValue(kProcessing, 2, c.setting);
        distortion.SetFloatParamValue(kProcessing, 0, 60.0f);
        const uint64_t hash = RenderHash<Distortion>(
            distortion, {{2000, [](Distortion& d) { d.SetFloatParamValue(kProcessing, 1, 15.0f); }}, // Tone
                         {3001, [](Distortion& d) { d.SetFloatParamValue(kProcessing, 1, 85.0f); }},
                         {12000, [](Distortion& d) { d.SetFloatParamValue(kProcessing, 0, 20.0f); }}}); // Amount
        EXPECT_EQ(hash, c.hash) << "type " << c.setting << ": 0x" << std::hex << hash;
    }
}

TEST(EffectsBitPinTest, ChorusRendersToTheBit)
{
    using DSP::ChorusEffect::ChorusEffect;
    for (const Case& c : {Case {1, 0xbf594d1b8ab4e740ull}, Case {0, 0x09e474c4d5981db6ull}}) {
        Host host;
        ChorusEffect chorus(&host, kRate, c.setting);
        chorus.SetFloatParamValue(kProcessing, 4, 40.0f); // Feedback
        const uint64_t hash = RenderHash<ChorusEffect>(
            chorus, {{2500,
                      [](ChorusEffect& e) {
                          e.SetFloatParamValue(kProcessing, 0, 12.0f); // Delay, ms
                          e.SetFloatParamValue(kProcessing, 1, 40.0f); // Depth
                          e.SetFloatParamValue(kProcessing, 3, 30.0f); // Width
                          e.SetFloatParamValue(kProcessing, 4, -70.0f);
                      }},
                     {21000, [](ChorusEffect& e) { e.SetFloatParamValue(kProcessing, 2, 4.0f); }}}); // Rate
        EXPECT_EQ(hash, c.hash) << "format " << c.setting << ": 0x" << std::hex << hash;
    }
}

// Each mode, plain and shaped, in stereo, and the analog mode in mono: short lines whose runs end
// at the delay, feedback that settles and then moves (the per-frame path), cross-mixed and over
// the limiter, a time change (glide, cross-fade) with the diffusers on, and a held loop.
TEST(EffectsBitPinTest, DelayRendersToTheBit)
{
    using DSP::Delay::Delay;
    struct DelayCase {
        uint32_t format;
        uint32_t mode;
        uint32_t shape;
        uint64_t hash;
    };
    // A reverse line starts at length 0 and grows a sample a frame, its first head just behind
    // the input.
    const DelayCase cases[] = {
        {1, Delay::kDigital, Delay::kShapeNone, 0x9b1b9f9b7bafc6b6ull},
        {1, Delay::kDigital, Delay::kShapeTape, 0x038a86edbbfba0fbull},
        {1, Delay::kAnalog, Delay::kShapeNone, 0xb729cf680992d15cull},
        {1, Delay::kAnalog, Delay::kShapeTape, 0x560e71be2468368full},
        {1, Delay::kReverse, Delay::kShapeNone, 0xcda4976b14567ffeull},
        {1, Delay::kReverse, Delay::kShapeLoFi, 0x95d53aeb69aeecb2ull},
        {0, Delay::kAnalog, Delay::kShapeNone, 0x7448c97b37b57c9full},
    };
    for (const DelayCase& c : cases) {
        Host host;
        Delay delay(&host, kRate, c.format);
        delay.SetEnumParamValue(kProcessing, Delay::kDelayMode, c.mode);
        delay.SetEnumParamValue(kProcessing, Delay::kDistortionMode, c.shape);
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeL, 7.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeR, 23.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 60.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentR, 45.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kMix, 70.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kReverseXFadeLength, 10.0f);
        const uint64_t hash = RenderHash<Delay>(
            delay,
            {{6000,
              [](Delay& d) {
                  d.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 110.0f);
                  d.SetFloatParamValue(kProcessing, Delay::kCrossMix, 40.0f);
              }},
             {14000,
              [](Delay& d) {
                  d.SetFloatParamValue(kProcessing, Delay::kDelayTimeL, 3.0f);
                  d.SetFloatParamValue(kProcessing, Delay::kDiffusionAmount, 0.5f);
                  d.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 70.0f);
                  d.SetFloatParamValue(kProcessing, Delay::kHighCutoff, 3000.0f);
              }},
             {24000, [](Delay& d) { d.SetBoolParamValue(kProcessing, Delay::kHold, true); }},
             {27000,
              [](Delay& d) {
                  d.SetBoolParamValue(kProcessing, Delay::kHold, false);
                  d.SetFloatParamValue(kProcessing, Delay::kDiffusionAmount, 0.0f);
              }}},
            40000);
        EXPECT_EQ(hash, c.hash) << "format " << c.format << " mode " << c.mode << " shape " << c.shape << ": 0x"
                                << std::hex << hash;
    }
}

} // namespace
