/*
 * Feeds blocks of ones through the Global element, so that each output sample reads directly as
 * the gain of its channel. Parameters are set first and Run then resets before it processes, which
 * makes the new values hold from the first sample. The glide test calls Process itself to see the
 * change without a reset. The last test leaves audio aside and checks where parameters are kept,
 * two defaults and the meter child.
 */
#include "vesk/synth/Global.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using DSP::Vesk::Global;
using namespace EffectTest;

struct Fixture {
    Host host;
    Global global {&host, 44100.0f, 1};

    // Ones through the element after a reset, so the smoothers start at their targets.
    Channels Run(uint32_t frames)
    {
        global.Reset();
        Channels x(2, std::vector<float>(frames, 1.0f));
        std::vector<float*> pointers {x[0].data(), x[1].data()};
        global.Process(0, frames, pointers.data());
        return x;
    }
};

TEST(GlobalTest, GainAndPanByTheirLaws)
{
    struct Case {
        float gainDB;
        float pan;
        float left;
        float right;
    };
    // -8 dB is 10^(-0.4) = 0.398, and the centre position scales both channels by 0.7071, giving
    // about 0.2815. At either end one channel is at 1 and the other at 0. -100 dB is still a
    // factor of 1e-5, not silence.
    const float g8 = std::pow(10.0f, -8.0f / 20.0f);
    for (const Case& c :
         {Case {-8.0f, 0.0f, g8 * 0.70710677f, g8 * 0.70710677f}, Case {0.0f, -100.0f, 1.0f, 0.0f},
          Case {0.0f, 100.0f, 0.0f, 1.0f}, Case {-100.0f, 0.0f, 1e-5f * 0.70710677f, 1e-5f * 0.70710677f}}) {
        Fixture f;
        f.global.SetFloatParamValue(kProcessing, Global::kGain, c.gainDB);
        f.global.SetFloatParamValue(kProcessing, Global::kPan, c.pan);
        const Channels out = f.Run(32);
        for (std::size_t i = 0; i < 32; ++i) {
            ASSERT_NEAR(out[0][i], c.left, 1e-6f * std::max(1.0f, c.left)) << c.gainDB << " " << c.pan;
            ASSERT_NEAR(out[1][i], c.right, 1e-6f) << c.gainDB << " " << c.pan;
        }
    }
    Fixture f;
    EXPECT_NEAR(f.global.GetLinearGain(), 0.398f, 0.0005f);
}

TEST(GlobalTest, ALongBlockIsGainedButNotPanned)
{
    Fixture f;
    f.global.SetFloatParamValue(kProcessing, Global::kGain, 0.0f);
    f.global.SetFloatParamValue(kProcessing, Global::kPan, -100.0f);
    // At 0 dB the gain factor is 1, so unchanged ones show that the pan was skipped; applied, it
    // would have given 1 and 0.
    const Channels out = f.Run(100);
    EXPECT_EQ(out, Channels(2, std::vector<float>(100, 1.0f)));
}

TEST(GlobalTest, AGainChangeGlidesAndAResetJumps)
{
    Fixture f;
    // Settles the smoothers at the default -8 dB, where a centred channel reads 0.28; the glide
    // then starts from there towards 0.7071.
    f.Run(32);
    f.global.SetFloatParamValue(kProcessing, Global::kGain, 0.0f);
    Channels x(2, std::vector<float>(32, 1.0f));
    std::vector<float*> pointers {x[0].data(), x[1].data()};
    // Called directly, because Run would reset and remove the glide.
    f.global.Process(0, 32, pointers.data());
    EXPECT_LT(x[0][0], 0.5f) << "5 ms glide from -8 dB";
    EXPECT_GT(x[0][31], x[0][0]);
    const Channels after = f.Run(32);
    EXPECT_NEAR(after[0][0], 0.70710677f, 1e-6f);
}

TEST(GlobalTest, ViewSettingsLiveInTheSettingsStoreButTheToolInState)
{
    Fixture f;
    using Attributes = DSP::ElementParamAttributes;
    for (const char* id : {"ShowToolTips", "TimeRulerVisible", "FreqRulerVisible", "ClearSelections", "TimeRulerMode",
                           "FreqScaleType", "SpectrogramType", "SpectrogramFFTSize"})
        EXPECT_EQ(f.global.GetParamInfo(String(id)).persistence, Attributes::kStoredInConfig) << id;
    for (const char* id : {"ToolSelected", "Global_Gain", "Global_Pan"})
        EXPECT_EQ(f.global.GetParamInfo(String(id)).persistence, Attributes::kSavedInState) << id;
    EXPECT_EQ(f.global.GetEnumParamValue(kProcessing, Global::kToolSelected), 2u);
    EXPECT_EQ(f.global.GetEnumParamValue(kProcessing, Global::kSpectrogramFFTSize), 4u);
    ASSERT_TRUE(f.global.GetMeterResult());
    ASSERT_EQ(f.global.GetChildCount(), 1u);
    EXPECT_EQ(f.global.GetChild(0)->GetName(), String("Level Meter"));
}

} // namespace
