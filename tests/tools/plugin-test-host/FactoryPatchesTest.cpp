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

class FactoryPatches : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    }

    std::vector<float> Render(const std::string& name)
    {
        PluginHost::Patch patch;
        std::string error;
        const std::filesystem::path path = std::filesystem::path(VESK_FACTORY_LIBRARY) / "Patches" / (name + ".vesk");
        EXPECT_TRUE(PluginHost::ReadPatchFile(path.string(), patch, error)) << error;
        const auto parsed = PluginHost::ParseScore(kScore, kRate);
        if (!std::holds_alternative<PluginHost::Score>(parsed))
            return {};
        PluginHost::RenderSetup setup;
        setup.patch = &patch;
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
