#include "vesk/effects/Reverb.h"

#include "dsp/blocks/MultiChannelIIRFilter.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using DSP::Reverb::Reverb;
using namespace EffectTest;

constexpr float kRate = 44100.0f;

enum Param : uint32_t {
    kPreDelay,
    kLowCutoff,
    kHighCutoff,
    kColor,
    kDecay,
    kDamping,
    kDiffusion,
    kWidth,
    kMix,
    kBypass,
    kSoloMute,
    kMode
};

std::vector<float> Noise(std::size_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& v : out)
        v = uniform(random);
    return out;
}

// T60 from the backward-integrated energy of the impulse response: the slope of the
// decay curve between -10 and -80 dB, extended to 60 dB.
double SchroederT60(const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    std::vector<double> energy(left.size());
    double sum = 0.0;
    for (std::size_t i = left.size(); i-- > 0;) {
        sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        energy[i] = sum;
    }
    const double total = energy[0];
    std::size_t start = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < energy.size(); ++i) {
        const double dB = 10.0 * std::log10(energy[i] / total);
        if (start == 0 && dB <= -10.0)
            start = i;
        if (dB <= -80.0) {
            end = i;
            break;
        }
    }
    if (start == 0 || end == 0)
        return 0.0;
    // Least-squares line through the curve between the two points.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(end - start + 1);
    for (std::size_t i = start; i <= end; ++i) {
        const double x = double(i) / rate;
        const double y = 10.0 * std::log10(energy[i] / total);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -60.0 / slope;
}

TEST(ReverbTest, T60IsProportionalToDecayInEveryMode)
{
    double ratios[3][3];
    for (uint32_t mode = 0; mode < 3; ++mode) {
        const double decays[3] = {0.5, 1.5, 4.0};
        for (int d = 0; d < 3; ++d) {
            Host host;
            Reverb element(&host, kRate, 1);
            element.SetFloatParamValue(kProcessing, kDamping, 100.0f);
            element.SetFloatParamValue(kProcessing, kColor, 50.0f);
            element.SetFloatParamValue(kProcessing, kDecay, float(decays[d]));
            element.SetEnumParamValue(kProcessing, kMode, mode);
            element.MarkNotClean();
            element.Reset(); // the glides start at their targets
            const auto frames = std::size_t((decays[d] * 2.2 + 0.8) * kRate);
            Channels channels(2, std::vector<float>(frames, 0.0f));
            channels[0][0] = channels[1][0] = 1.0f;
            RunBlocks(element, channels, 512);
            const double t60 = SchroederT60(channels[0], channels[1], kRate);
            ratios[mode][d] = t60 / decays[d];
            std::printf("mode %u decay %.2f s: T60 %.3f s, T60 / Decay %.3f\n", mode, decays[d], t60, ratios[mode][d]);
        }
    }
    const double reference = ratios[1][1];
    for (auto& row : ratios) {
        for (double ratio : row)
            EXPECT_NEAR(ratio / reference, 1.0, 0.1);
    }
}

TEST(ReverbTest, WidthZeroGivesIdenticalChannels)
{
    Host host;
    Reverb element(&host, kRate, 1);
    element.SetFloatParamValue(kProcessing, kWidth, 0.0f);
    Channels channels {Noise(8192, 1), Noise(8192, 2)};
    RunBlocks(element, channels, 256);
    EXPECT_EQ(channels[0], channels[1]);
    double energy = 0.0;
    for (float v : channels[0])
        energy += double(v) * v;
    EXPECT_GT(energy, 1.0);
}

// Width 1 is compensated by -1.25 dB; 0.999 is not compensated at all.
TEST(ReverbTest, WidthCompensationAppliesOnlyAtTheDetents)
{
    auto render = [](float width) {
        Host host;
        Reverb element(&host, kRate, 1);
        element.SetFloatParamValue(kProcessing, kWidth, width);
        Channels channels(2, std::vector<float>(4096, 0.0f));
        channels[0][0] = 1.0f;
        RunBlocks(element, channels, 256);
        return channels;
    };
    const Channels compensated = render(1.0f);
    const Channels plain = render(0.999f);
    double a = 0.0, b = 0.0;
    for (std::size_t i = 0; i < 4096; ++i) {
        a += double(compensated[0][i]) * compensated[0][i];
        b += double(plain[0][i]) * plain[0][i];
    }
    EXPECT_NEAR(10.0 * std::log10(a / b), -1.25, 0.02);
}

std::size_t FirstNonZero(const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > 1e-7f)
            return i;
    }
    return x.size();
}

TEST(ReverbTest, PreDelayUpToTheRangeEndIsHonoured)
{
    auto onset = [](float ms) {
        Host host;
        Reverb element(&host, kRate, 1);
        element.SetFloatParamValue(kProcessing, kPreDelay, ms);
        Channels channels(2, std::vector<float>(20000, 0.0f));
        channels[0][0] = channels[1][0] = 1.0f;
        RunBlocks(element, channels, 256);
        return FirstNonZero(channels[0]);
    };
    const std::size_t base = onset(0.0f); // one sample of pre-delay
    EXPECT_EQ(onset(100.0f), base + 4410 - 1);
    EXPECT_EQ(onset(200.0f), base + 8820 - 1);
}

TEST(ReverbTest, MixAndBypass)
{
    const std::vector<float> input = Noise(4096, 5);
    struct Case {
        float mix;
        bool bypass;
        bool unchanged;
    };
    for (const Case c : {Case {0.0f, false, true}, Case {100.0f, true, true}, Case {50.0f, false, false}}) {
        Host host;
        Reverb element(&host, kRate, 1);
        element.SetFloatParamValue(kProcessing, kMix, c.mix);
        element.SetBoolParamValue(kProcessing, kBypass, c.bypass);
        Channels channels {input, input};
        RunBlocks(element, channels, 256);
        EXPECT_EQ(channels[0] == input, c.unchanged) << c.mix << " " << c.bypass;
    }
}

// A mono element gets both wet channels in its one channel.
TEST(ReverbTest, MonoSumsBothWetChannels)
{
    Host stereoHost;
    Reverb stereo(&stereoHost, kRate, 1);
    Host monoHost;
    Reverb mono(&monoHost, kRate, 0);
    Channels two(2, std::vector<float>(4096, 0.0f));
    two[0][0] = two[1][0] = 1.0f;
    Channels one(1, std::vector<float>(4096, 0.0f));
    one[0][0] = 2.0f; // a mono input is halved too
    RunBlocks(stereo, two, 256);
    RunBlocks(mono, one, 256);
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR(one[0][i], two[0][i] + two[1][i], 1e-6) << i;
}

// Switching Mode while the tail rings keeps it going (the newest samples stay), and
// switching Bypass off clears it.
TEST(ReverbTest, ModeKeepsTheTailAndBypassOffClearsIt)
{
    Host host;
    Reverb element(&host, kRate, 1);
    Channels channels(2, std::vector<float>(8192, 0.0f));
    channels[0][0] = channels[1][0] = 1.0f;
    RunBlocks(element, channels, 256);
    auto energyOfNext = [&](std::size_t frames) {
        Channels silence(2, std::vector<float>(frames, 0.0f));
        RunBlocks(element, silence, 256);
        double e = 0.0;
        for (float v : silence[0])
            e += double(v) * v;
        return e;
    };
    element.SetEnumParamValue(kProcessing, kMode, Reverb::kLargePlate);
    EXPECT_GT(energyOfNext(2048), 1e-4);
    element.SetBoolParamValue(kProcessing, kBypass, true);
    element.SetBoolParamValue(kProcessing, kBypass, false);
    EXPECT_LT(energyOfNext(2048), 1e-12); // what is left is the tanks' anti-denormal offset
}

// The tanks' inline damping against the kit's filter it stands in for: the same bits from
// the identity, through sections as the decay designs them (a0 of 1 and not), and across a
// change of coefficients that keeps the state.
TEST(ReverbTest, DampingSectionMatchesTheMultiChannelFilterBitForBit)
{
    const double sections[][6] = {{0.6, -0.1, 0.0, 1.0, -0.7, 0.12},
                                  {0.93, -0.88, 0.0, 1.0, -1.9, 0.9025},
                                  {1.2, 0.3, 0.05, 2.5, -0.4, 0.1},
                                  {0.5, 0.2, 0.0, 0.0, 0.1, 0.0}};
    DSP::Reverb::DampingSection section;
    DSP::MultiChannelIIRFilter kit(2, nullptr, 1, 1);
    const std::vector<float> input = Noise(4 * 3000, 5);
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (i % 3000 == 1000) {
            section.SetCoefficients(sections[i / 3000]);
            kit.SetCoefficients(sections[i / 3000], true);
        }
        ASSERT_EQ(section.Process(input[i]), kit.ProcessSample(input[i])) << "sample " << i;
    }
}

// A network run a piece at a time renders what one run a frame at a time renders, bit for
// bit, through sound and through the silence its tanks run on alone: at rates and sizes
// whose shortest lines cut the pieces short (at 2 kHz a small plate has a line of four
// samples, at 100 Hz one of none) and in blocks that end anywhere in a piece.
TEST(ReverbTest, NetworkRunsGiveTheSamplesOfTheFrameByFrameLoop)
{
    struct Case {
        float rate, size;
        uint32_t block;
    };
    for (const Case& c : {Case {44100.0f, 1.0f, 64}, Case {44100.0f, 0.5f, 37}, Case {48000.0f, 3.0f, 100},
                          Case {2000.0f, 0.5f, 13}, Case {100.0f, 0.5f, 5}}) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " size " << c.size);
        DSP::Reverb::PlateNetwork one(c.rate), runs(c.rate);
        for (DSP::Reverb::PlateNetwork* network : {&one, &runs}) {
            network->SetSize(c.size);
            network->SetInputDiffusion(0.75f, 0.625f);
            network->SetDecayDiffusion(0.7f);
            network->SetPreDelay(3);
            network->UpdateDecay(1.5, 1.3, 0.55);
        }
        const std::size_t sound = 3000, frames = 6000;
        const std::vector<float> x = Noise(sound, 11);
        std::vector<float> expected[2], got[2];
        for (int side = 0; side < 2; ++side) {
            expected[side].resize(frames);
            got[side].resize(frames);
        }
        for (std::size_t i = 0; i < frames; ++i) {
            if (i < sound)
                one.ProcessSample(x[i], expected[0][i], expected[1][i]);
            else
                one.ProcessTanks(0.0f, expected[0][i], expected[1][i]);
        }
        // A block never straddles the end of the sound: the engine passes a quiet block whole.
        for (std::size_t at = 0, end = 0; at < frames; at = end) {
            end = std::min(at + c.block, at < sound ? sound : frames);
            runs.ProcessRun(uint32_t(end - at), at < sound ? x.data() + at : nullptr, got[0].data() + at,
                            got[1].data() + at);
        }
        for (int side = 0; side < 2; ++side)
            for (std::size_t i = 0; i < frames; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[side][i]), std::bit_cast<uint32_t>(expected[side][i]))
                    << "side " << side << " frame " << i;
    }
}

// Noise, a silence long enough for the pre-delay and the input diffusers to empty (with
// the pre-delay moved inside it, once at rest), then noise again: a reverb whose tanks run
// alone while its input stage rests renders what one running it every block renders, bit
// for bit, and runs the stage again on the change and on the first sound.
TEST(ReverbTest, SkippingTheRestingInputStageChangesNothing)
{
    for (const uint32_t format : {1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Host host;
        Reverb fast(&host, kRate, format);
        Reverb full(&host, kRate, format);
        full.SetRestSkipping(false);
        for (Reverb* element : {&fast, &full}) {
            element->SetFloatParamValue(kProcessing, kPreDelay, 40.0f);
            element->SetFloatParamValue(kProcessing, kMix, 60.0f);
        }
        const uint32_t channels = fast.GetChannelCount(), block = format == 1 ? 64 : 37;
        const std::size_t sound = 5000, silence = std::size_t(6.0f * kRate), change = std::size_t(4.0f * kRate);
        Channels a(channels, std::vector<float>(sound + silence + sound, 0.0f));
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const std::vector<float> first = Noise(sound, 3 + ch), again = Noise(sound, 9 + ch);
            std::copy(first.begin(), first.end(), a[ch].begin());
            std::copy(again.begin(), again.end(), a[ch].begin() + std::ptrdiff_t(sound + silence));
        }
        Channels b = a;
        std::vector<float*> pa(channels), pb(channels);
        bool restedBeforeChange = false, wokeOnChange = false, restedAgain = false, wokeOnSound = false;
        for (std::size_t at = 0; at < a[0].size(); at += block) {
            const bool changing = at >= sound + change && at < sound + change + block;
            if (changing) {
                restedBeforeChange = fast.GetEngine().GetNetwork().IsInputStageAtRest();
                for (Reverb* element : {&fast, &full})
                    element->SetFloatParamValue(kProcessing, kPreDelay, 90.0f);
            }
            const auto n = uint32_t(std::min<std::size_t>(block, a[0].size() - at));
            for (uint32_t ch = 0; ch < channels; ++ch) {
                pa[ch] = a[ch].data() + at;
                pb[ch] = b[ch].data() + at;
            }
            fast.Process(0, n, pa.data());
            full.Process(0, n, pb.data());
            const bool resting = fast.GetEngine().GetNetwork().IsInputStageAtRest();
            if (changing)
                wokeOnChange = !resting;
            if (at + block <= sound + silence && at + 2 * block > sound + silence)
                restedAgain = resting;
            if (at >= sound + silence && at < sound + silence + block)
                wokeOnSound = !resting;
        }
        EXPECT_TRUE(restedBeforeChange);
        EXPECT_TRUE(wokeOnChange);
        EXPECT_TRUE(restedAgain);
        EXPECT_TRUE(wokeOnSound);
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                    << "channel " << ch << " frame " << i;
    }
}

// Noise, a silence long enough for the tail to fall far under -120 dBFS (with the decay
// changed inside it, once stopped), then noise again: a reverb that stops its tanks gives
// +0 while stopped, runs them again on the change and on the sound, and stays within
// -120 dBFS of one running them every block.
TEST(ReverbTest, StoppedTanksStayWithinTheBound)
{
    for (const uint32_t format : {1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Host host;
        Reverb fast(&host, kRate, format);
        Reverb full(&host, kRate, format);
        full.SetTankResting(false);
        for (Reverb* element : {&fast, &full})
            element->SetFloatParamValue(kProcessing, kMix, 60.0f);
        const uint32_t channels = fast.GetChannelCount(), block = format == 1 ? 64 : 37;
        const std::size_t sound = 5000, silence = std::size_t(14.0f * kRate), change = std::size_t(12.0f * kRate);
        Channels a(channels, std::vector<float>(sound + silence + 4 * sound, 0.0f));
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const std::vector<float> first = Noise(sound, 3 + ch), again = Noise(sound, 9 + ch);
            std::copy(first.begin(), first.end(), a[ch].begin());
            std::copy(again.begin(), again.end(), a[ch].begin() + std::ptrdiff_t(sound + silence));
        }
        Channels b = a;
        std::vector<float*> pa(channels), pb(channels);
        bool stoppedBeforeChange = false, wokeOnChange = false, stoppedAgain = false, wokeOnSound = false;
        float stoppedPeak = 0.0f;
        for (std::size_t at = 0; at < a[0].size(); at += block) {
            const auto& network = fast.GetEngine().GetNetwork();
            const bool changing = at >= sound + change && at < sound + change + block;
            if (changing) {
                stoppedBeforeChange = network.AreTanksAtRest();
                for (Reverb* element : {&fast, &full})
                    element->SetFloatParamValue(kProcessing, kDecay, 2.0f);
            }
            const auto n = uint32_t(std::min<std::size_t>(block, a[0].size() - at));
            for (uint32_t ch = 0; ch < channels; ++ch) {
                pa[ch] = a[ch].data() + at;
                pb[ch] = b[ch].data() + at;
            }
            fast.Process(0, n, pa.data());
            full.Process(0, n, pb.data());
            if (changing)
                wokeOnChange = !network.AreTanksAtRest();
            if (at + block <= sound + silence && at + 2 * block > sound + silence)
                stoppedAgain = network.AreTanksAtRest();
            if (at >= sound + silence && at < sound + silence + block)
                wokeOnSound = !network.AreTanksAtRest();
            if (network.AreTanksAtRest())
                for (uint32_t ch = 0; ch < channels; ++ch)
                    for (uint32_t i = 0; i < n; ++i)
                        stoppedPeak = std::max(stoppedPeak, std::fabs(pa[ch][i]));
        }
        EXPECT_TRUE(stoppedBeforeChange);
        EXPECT_TRUE(wokeOnChange);
        EXPECT_TRUE(stoppedAgain);
        EXPECT_TRUE(wokeOnSound);
        EXPECT_EQ(stoppedPeak, 0.0f);
        double worst = 0.0;
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                worst = std::max(worst, std::fabs(double(a[ch][i]) - double(b[ch][i])));
        EXPECT_LE(worst, std::pow(10.0, -120.0 / 20.0)) << "worst difference " << 20.0 * std::log10(worst) << " dBFS";
    }
}

} // namespace
