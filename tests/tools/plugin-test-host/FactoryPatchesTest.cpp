// Test labels: slow
// The factory library as a user's first sounds: each patch the build writes, brought in as the
// preset list brings it in and played as a held chord, sounds, stays clean, keeps the character
// it is named for, and no two sound alike.
#include "PatchFile.h"
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
const char* const kPatches[] = {"Bass/Deep Sine",   "Bass/Saw Bass",  "Keys/Plucked Keys",
                                "Keys/Bright Keys", "Pads/Noise Pad", "Pads/Sine Pad"};

// A chord held for two seconds, then its release.
constexpr const char* kScore = "0 on 48 100\n0 on 55 90\n0.5 on 60 100\n2.5 off 48\n2.5 off 55\n2.5 off 60\nend 3.5\n";

// Of the left channel, from first to last second.
double Rms(const std::vector<float>& frames, double first, double last)
{
    const size_t begin = size_t(first * kRate), end = std::min(size_t(last * kRate), frames.size() / 2);
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(frames[2 * i]) * double(frames[2 * i]);
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

// The largest step up of the level from one 50 ms window to the next over a held stretch: a loop
// that re-starts a pluck or a decaying burst jumps back up at each wrap.
double LargestRise(const std::vector<float>& frames, double first, double last)
{
    constexpr double kWindow = 0.05;
    double rise = 0.0, before = Rms(frames, first, first + kWindow);
    for (double t = first + kWindow; t + kWindow <= last; t += kWindow) {
        const double level = Rms(frames, t, t + kWindow);
        rise = std::max(rise, level / std::max(before, 1e-9));
        before = level;
    }
    return rise;
}

// A loop's wrap as a click: of a steep high-pass (four second-order Butterworth sections) of the
// left channel from first to last second, the loudest 2 ms window over the median one, in dB.
double WrapTickDb(const std::vector<float>& frames, double cutoff, double first, double last)
{
    const double w = 2.0 * M_PI * cutoff / kRate, c = std::cos(w), alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1.0 + alpha, b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, a1 = -2.0 * c / a0,
                 a2 = (1.0 - alpha) / a0;
    // The filters settle over the 0.1 s before the first second.
    const size_t settle = size_t(0.1 * kRate), begin = size_t(first * kRate) - settle,
                 end = std::min(size_t(last * kRate), frames.size() / 2);
    std::vector<double> y;
    for (size_t i = begin; i < end; ++i)
        y.push_back(frames[2 * i]);
    for (int section = 0; section < 4; ++section) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    const size_t window = size_t(0.002 * kRate);
    std::vector<double> peaks;
    for (size_t i = settle; i + window <= y.size(); i += window) {
        double peak = 0.0;
        for (size_t j = i; j < i + window; ++j)
            peak = std::max(peak, std::fabs(y[j]));
        peaks.push_back(peak);
    }
    std::sort(peaks.begin(), peaks.end());
    return peaks.empty() ? 0.0 : 20.0 * std::log10(peaks.back() / std::max(peaks[peaks.size() / 2], 1e-12));
}

// One second-order section in direct form I, run over the whole signal in place.
void Biquad(std::vector<double>& x, double b0, double b1, double b2, double a1, double a2)
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
        const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = out;
        v = out;
    }
}

// Integrated loudness (ITU-R BS.1770) of both channels, in LUFS: the K-weighting (a high shelf
// and a high-pass, designed for the rate from their analogue prototypes), mean squares of 400 ms
// blocks every 100 ms, the absolute gate at -70 LUFS and the relative one 10 LU below.
double IntegratedLoudness(const std::vector<float>& frames)
{
    const size_t count = frames.size() / 2;
    std::vector<std::vector<double>> channels(2, std::vector<double>(count));
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < 2; ++c)
            channels[c][i] = frames[2 * i + c];
    for (std::vector<double>& x : channels) {
        {
            const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
            const double k = std::tan(M_PI * f0 / kRate), vh = std::pow(10.0, gain / 20.0),
                         vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
            Biquad(x, (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                   2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
        }
        {
            const double f0 = 38.13547087602444, q = 0.5003270373238773;
            const double k = std::tan(M_PI * f0 / kRate), a0 = 1.0 + k / q + k * k;
            Biquad(x, 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
        }
    }
    const size_t block = size_t(0.4 * kRate), step = size_t(0.1 * kRate);
    std::vector<double> powers;
    for (size_t at = 0; at + block <= count; at += step) {
        double power = 0.0;
        for (const std::vector<double>& x : channels)
            for (size_t i = at; i < at + block; ++i)
                power += x[i] * x[i] / double(block);
        powers.push_back(power);
    }
    auto loudness = [](double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-30)); };
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        size_t n = 0;
        for (double p : powers)
            if (loudness(p) > gate) {
                sum += p;
                ++n;
            }
        return n != 0 ? sum / double(n) : 0.0;
    };
    const double relativeGate = loudness(gatedMean(-70.0)) - 10.0;
    return loudness(gatedMean(relativeGate));
}

class FactoryPatches : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    }

    std::vector<float> Render(const std::string& name, const char* score = kScore,
                              const std::vector<std::string>& parameters = {})
    {
        PluginHost::Patch patch;
        std::string error;
        const std::filesystem::path path = std::filesystem::path(VESK_FACTORY_LIBRARY) / "Patches" / (name + ".vesk");
        EXPECT_TRUE(PluginHost::ReadPatchFile(path.string(), patch, error)) << error;
        const auto parsed = PluginHost::ParseScore(score, kRate);
        if (!std::holds_alternative<PluginHost::Score>(parsed))
            return {};
        PluginHost::RenderSetup setup;
        setup.patch = &patch;
        setup.parameters = parameters;
        std::vector<float> frames;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), float(kRate), 64, setup, frames, error))
            << name << ": " << error;
        return frames;
    }

    PluginHost::Session session;
};

TEST_F(FactoryPatches, EachSoundsCleanAndNoTwoAlike)
{
    std::map<std::string, std::vector<float>> renders;
    for (const char* name : kPatches) {
        const std::vector<float> frames = Render(name);
        ASSERT_FALSE(frames.empty()) << name;
        float peak = 0.0f;
        bool finite = true;
        for (float x : frames) {
            finite = finite && std::isfinite(x);
            peak = std::max(peak, std::fabs(x));
        }
        EXPECT_TRUE(finite) << name;
        EXPECT_LT(peak, 1.0f) << name << " reaches 0 dBFS";
        EXPECT_GT(Rms(frames, 0.0, 2.5), 0.001) << name << " is silent while the chord is held";
        renders[name] = frames;
    }
    // Alike: the difference of two renders well below either of them.
    for (auto a = renders.begin(); a != renders.end(); ++a)
        for (auto b = std::next(a); b != renders.end(); ++b) {
            const std::vector<float>& x = a->second;
            const std::vector<float>& y = b->second;
            double difference = 0.0, level = 0.0;
            for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
                difference += double(x[i] - y[i]) * double(x[i] - y[i]);
                level += std::max(double(x[i]) * x[i], double(y[i]) * y[i]);
            }
            EXPECT_GT(difference, 0.25 * level) << a->first << " and " << b->first << " render alike";
        }
    // Held, the pluck plays once per note and the pad's loop is seamless: neither level jumps
    // back up by 6 dB at a loop's wrap.
    for (const char* held : {"Keys/Plucked Keys", "Pads/Noise Pad"})
        EXPECT_LT(LargestRise(renders[held], 1.0, 2.5), 2.0) << held << " restarts at its loop";
}

// A held note through several wraps of each looped pad: no click stands out of the high band,
// where the pads have little of their own. The effects that would smear a click are off.
TEST_F(FactoryPatches, LoopsWrapWithoutATick)
{
    const struct {
        const char* patch;
        std::vector<std::string> parameters;
        double cutoff;
    } cases[] = {
        {"Pads/Noise Pad", {"Vesk Filter_Enabled=0", "EffectsCanopy Reverb_MasterEnabled=0"}, 8000.0},
        {"Pads/Noise Pad",
         {"Vesk Filter_Enabled=0", "EffectsCanopy Reverb_MasterEnabled=0", "Vesk Pool0_Pitch_Mode=Resample"},
         8000.0},
        {"Pads/Sine Pad", {"EffectsCanopy Reverb_MasterEnabled=0"}, 6000.0},
    };
    for (const auto& c : cases) {
        const std::vector<float> frames = Render(c.patch, "0 on 60 100\nend 6\n", c.parameters);
        ASSERT_FALSE(frames.empty()) << c.patch;
        const double tick = WrapTickDb(frames, c.cutoff, 1.0, 5.5);
        std::printf("%s (%s): loudest high-band window %.1f dB over the median\n", c.patch, c.parameters.back().c_str(),
                    tick);
        EXPECT_LT(tick, 11.0) << c.patch << " " << c.parameters.back();
    }
}

// A one-shot patch held past its sample's end: the note dies away by then instead of stopping
// dead, so a held chord does not lose its notes with clicks. Measured as the last 10 ms before
// the note falls silent against its loudest 10 ms (the reverb, which would hide a cut, is off).
TEST_F(FactoryPatches, OneShotEndsWithARelease)
{
    const struct {
        const char* patch;
        std::vector<std::string> parameters;
    } cases[] = {
        {"Keys/Plucked Keys", {"EffectsCanopy Reverb_SendEnabled=0"}},
    };
    for (const auto& c : cases) {
        const std::vector<float> frames = Render(c.patch, "0 on 60 100\nend 4\n", c.parameters);
        ASSERT_FALSE(frames.empty()) << c.patch;
        size_t last = frames.size() / 2;
        while (last > 0 && std::fabs(frames[2 * (last - 1)]) < 1e-5f)
            --last;
        ASSERT_LT(last, frames.size() / 2) << c.patch << " is still sounding: no end to judge";
        const double window = 0.01, end = double(last) / kRate;
        ASSERT_GT(end, 2 * window) << c.patch;
        double loudest = 0.0;
        for (double t = 0.0; t + window <= end; t += window)
            loudest = std::max(loudest, Rms(frames, t, t + window));
        const double below = 20.0 * std::log10(loudest / std::max(Rms(frames, end - window, end), 1e-12));
        std::printf("%s: its last 10 ms %.1f dB below its loudest\n", c.patch, below);
        EXPECT_GT(below, 60.0) << c.patch << " stops dead at " << end << " s";
    }
}

// A player moving from patch to patch hears them about equally loud: the same four-note phrase
// through each lands within 3 LU of the others.
TEST_F(FactoryPatches, PatchesPlayAboutEquallyLoud)
{
    constexpr const char* kPhrase = "0 on 60 100\n0.6 off 60\n0.6 on 64 100\n1.2 off 64\n1.2 on 67 100\n1.8 off 67\n"
                                    "1.8 on 72 100\n2.4 off 72\nend 4.5\n";
    double quietest = 0.0, loudest = -1000.0;
    for (const char* name : kPatches) {
        const std::vector<float> frames = Render(name, kPhrase);
        ASSERT_FALSE(frames.empty()) << name;
        const double lufs = IntegratedLoudness(frames);
        std::printf("%s: %.1f LUFS\n", name, lufs);
        quietest = std::min(quietest, lufs);
        loudest = std::max(loudest, lufs);
    }
    EXPECT_LE(loudest - quietest, 3.0) << "from " << quietest << " to " << loudest << " LUFS";
}

// What --preset refuses, with the reason a user reads.
TEST(PatchFile, RefusesWhatIsNoPatch)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not xml at all <", "preset: not a patch ("},
        {"<Other/>", "preset: not a patch (its root is not <Vesk2>)"},
        {"<Vesk2><Global><Param Value=\"1\"/></Global></Vesk2>",
         "preset: a <Param> of <Global> lacks ParamID or Value"},
        {"<Vesk2><VeskElement><ExtraBytes Data=\"@@@@\"/></VeskElement></Vesk2>",
         "preset: the bytes of <VeskElement> do not decode"},
        {"<Vesk2><VeskElement><ExtraBytes Data=\"3s8\"/></VeskElement></Vesk2>",
         "preset: the bytes of <VeskElement> do not decode"},
    };
    for (const auto& c : cases) {
        PluginHost::Patch patch;
        std::string error;
        EXPECT_FALSE(PluginHost::ReadPatch(c.text, patch, error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave " << error;
    }
    PluginHost::Patch patch;
    std::string error;
    ASSERT_TRUE(PluginHost::ReadPatch("<Vesk2><A><Param ParamID=\"Pool0_Gain\" Value=\"-6\"/><ExtraBytes "
                                      "Data=\"3s8N0A==\"/></A></Vesk2>",
                                      patch, error))
        << error;
    EXPECT_EQ(patch.synthBytes, (std::vector<uint8_t> {0xDE, 0xCF, 0x0D, 0xD0}));
    // A value goes to the one parameter of that id, whatever its element; none or two is an error.
    std::vector<PluginHost::ParameterInfo> parameters(3);
    parameters[0].name = "Vesk Pool0_Gain";
    parameters[1].name = "Vesk Pool0_Gain_Target0_Amount";
    parameters[2].name = "EffectsCanopy Reverb_WetDry";
    std::vector<std::string> settings;
    ASSERT_TRUE(PluginHost::PatchSettings(patch, parameters, settings, error)) << error;
    EXPECT_EQ(settings, std::vector<std::string> {"Vesk Pool0_Gain=-6"});
    parameters[2].name = "Other Pool0_Gain";
    EXPECT_FALSE(PluginHost::PatchSettings(patch, parameters, settings, error));
    EXPECT_EQ(error, "preset: Pool0_Gain names two parameters");
    parameters.resize(1);
    parameters[0].name = "Vesk Pool1_Gain";
    EXPECT_FALSE(PluginHost::PatchSettings(patch, parameters, settings, error));
    EXPECT_EQ(error, "preset: the instance has no parameter Pool0_Gain");
}

} // namespace
