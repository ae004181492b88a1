// The reverb's, the distortion's and the chorus's renders pinned to the bit: scenes whose settings glide,
// jump and settle, and whose input falls silent and comes back, hash to the values the
// per-sample code gave before the work it repeated was hoisted out of the sample loops.
// The hashes are of the exact float bits, so any change of arithmetic shows.

#include "vesk/effects/ChorusEffect.h"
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
uint64_t RenderHash(E& element, const std::vector<std::pair<std::size_t, std::function<void(E&)>>>& changes)
{
    Channels channels = BurstsWithSilence(element.GetChannelCount(), 4000, 30000, 40000);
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

} // namespace
