/*
 * Checks VeskEnvelope at 48000 samples a second, along with the curve functions FastExp and
 * VariableExp. Times are set in milliseconds and sustain in percent, Start and Stop begin and
 * release a note, and Render collects the output in chunks. Attack and sustain can also take their
 * value from a Modulation buffer: the attack time is latched until Reset, while the sustain is
 * followed through a smoother. Latched times and the note position can be handed to another
 * envelope, which then continues the first.
 */
#include "vesk/envelope/VeskEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using DSP::Envelope::VeskEnvelope;
using DSP::EnvelopeFunctions::FastExp;
using DSP::EnvelopeFunctions::VariableExp;
using Buffer = Instrument::PatchableBuffer<float>;

// All 32 values are the same, so a result does not hang on which sample the envelope reads; 32 is
// also the default chunk of Render.
std::shared_ptr<Buffer> Modulation(float value, bool written = true)
{
    auto b = std::make_shared<Buffer>(32);
    std::fill(b->values.begin(), b->values.end(), value);
    b->valid = written;
    return b;
}

// Renders n samples in chunks of up to 32.
std::vector<float> Render(VeskEnvelope& e, size_t n, uint32_t chunk = 32)
{
    std::vector<float> out(n);
    for (size_t done = 0; done < n; done += chunk)
        e.Render(uint32_t(std::min<size_t>(chunk, n - done)), out.data() + done);
    return out;
}

// Samples until the output first reaches level.
size_t SamplesTo(const std::vector<float>& out, float level)
{
    // A level that is never reached gives the full size, which the tests see as a wrong count.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] >= level)
            return i;
    return out.size();
}

TEST(VeskEnvelopeCurve, FastExpAndTheCurvatureFive)
{
    EXPECT_FLOAT_EQ(FastExp(0.0f), 0.99639893f);
    EXPECT_NEAR(FastExp(1.0f) / std::exp(1.0f), 1.0f, 0.065f); // within the linear mantissa's error
    const VariableExp<float> straight(0.0f);
    EXPECT_EQ(straight(0.3f), 0.3f);
    // A curvature of 0 hands x back unchanged, yet the coefficient is still 1 - FastExp(0) = 1 -
    // 0.99639893.
    EXPECT_FLOAT_EQ(straight.coefficient, 0.0036010742f);
    const VariableExp<float> five(5.0f);
    EXPECT_NEAR(five(0.5f), 0.0769f, 5e-5f);
    EXPECT_NEAR(five(1.0f), 1.0f, 1e-6f);
}

// Near 0 the raw formula leaves 0..1 (0.01 gives -0.56 at the start); the shape is
// held inside it.
TEST(VeskEnvelopeCurve, SmallCurvaturesStayBetweenZeroAndOne)
{
    for (float a : {0.001f, 0.00499f, 0.005f, 0.01f, 0.1f, -0.01f, -0.1f}) {
        const VariableExp<float> curve(a);
        // Steps of 0.125 are exact in a float, so the loop tests both ends, 0 and 1.
        for (float x = 0.0f; x <= 1.0f; x += 0.125f) {
            const float y = curve(x);
            EXPECT_TRUE(y >= 0.0f && y <= 1.0f) << "a " << a << " x " << x << " y " << y;
        }
    }
}

TEST(VeskEnvelope, TimesRoundToWholeSamplesAtStart)
{
    struct Case {
        float ms;
        size_t samples;
    };
    // At 48 samples a millisecond, 10.01 ms is 480.48 and rounds down to 480, while 10.02 ms is
    // 480.96 and rounds up to 481.
    for (const Case c : {Case {10.0f, 480}, Case {10.01f, 480}, Case {10.02f, 481}}) {
        EXPECT_EQ(VeskEnvelope::MsToSamples(c.ms, 48000.0f), float(c.samples)) << c.ms;
        VeskEnvelope e(48000.0f);
        e.SetAttackTime(c.ms);
        e.Start();
        const auto out = Render(e, 600);
        EXPECT_EQ(SamplesTo(out, 1.0f), c.samples) << c.ms;
    }
}

TEST(VeskEnvelope, ACurvedAttackStartsSlowly)
{
    VeskEnvelope straight(48000.0f), curved(48000.0f);
    for (VeskEnvelope* e : {&straight, &curved}) {
        e->SetAttackTime(10.0f);
        e->Start();
    }
    curved.SetAttackCurve(5.0f);
    const auto a = Render(straight, 480), b = Render(curved, 480);
    EXPECT_NEAR(a[240], 0.5f, 0.01f);
    EXPECT_NEAR(b[240], 0.0769f, 0.01f);
}

TEST(VeskEnvelope, PlainSustainActsAtOnceAndInvertedIdleIsOne)
{
    VeskEnvelope e(48000.0f);
    e.SetAttackTime(0.0f);
    // 1 ms is 48 samples, so the 200 rendered end well inside the sustain.
    e.SetDecayTime(1.0f);
    e.SetSustainPercent(40.0f);
    e.Start();
    auto out = Render(e, 200);
    EXPECT_FLOAT_EQ(out.back(), 0.4f);
    e.SetSustainPercent(70.0f);
    out = Render(e, 32);
    EXPECT_FLOAT_EQ(out[0], 0.7f);

    VeskEnvelope idle(48000.0f);
    idle.SetInverted(true);
    EXPECT_TRUE(idle.IsIdle());
    out = Render(idle, 32);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[31], 1.0f);
}

TEST(VeskEnvelope, AModulatedTimeIsLatchedUntilReset)
{
    VeskEnvelope e(48000.0f);
    auto attack = Modulation(5.0f);
    e.SetAttackInput(attack);
    e.SetAttackTime(100.0f);
    e.Start();
    auto out = Render(e, 400);
    // The input's 5 ms takes the place of the 100 ms set: 5 * 48 = 240.
    EXPECT_EQ(SamplesTo(out, 1.0f), 240u);
    EXPECT_TRUE(e.GetLatchedAttack().latched);
    EXPECT_EQ(e.GetLatchedAttack().samples, 240.0f);

    // A later value is ignored for this note...
    std::fill(attack->values.begin(), attack->values.end(), 2.0f);
    e.Stop();
    Render(e, 20000);
    e.Start();
    out = Render(e, 400);
    EXPECT_EQ(e.GetLatchedAttack().samples, 240.0f);
    // ...and taken after a reset.
    e.Reset();
    e.Start();
    out = Render(e, 400);
    EXPECT_EQ(SamplesTo(out, 1.0f), 96u);
}

TEST(VeskEnvelope, TheModulatedSustainIsSmoothedOnlyInTheSustainStage)
{
    VeskEnvelope e(48000.0f);
    auto sustain = Modulation(30.0f);
    e.SetAttackTime(0.0f);
    e.SetDecayTime(0.0f);
    e.SetSustainInput(sustain);
    e.Start();
    // 640 samples are over 13 of the smoother's 1 ms time constants, enough to settle on 0.3.
    auto out = Render(e, 32 * 20);
    EXPECT_NEAR(out.back(), 0.3f, 1e-4f);
    EXPECT_TRUE(e.GetLatchedSustain().latched);

    // A new value is followed through the 1 ms smoother, not jumped to.
    std::fill(sustain->values.begin(), sustain->values.end(), 80.0f);
    out = Render(e, 17, 17);
    // 1 ms is 48 samples, so each sample closes about 2.06 percent of the gap: 0.3 becomes 0.3103
    // after one and about 0.449 after 17.
    const float coefficient = 1.0f - std::exp(-1.0f / 48.0f);
    float expected = 0.3f;
    for (int i = 0; i < 17; ++i)
        expected += (0.8f - expected) * coefficient;
    EXPECT_NEAR(out[0], 0.3f + (0.8f - 0.3f) * coefficient, 1e-4f);
    EXPECT_NEAR(out[16], expected, 1e-4f);
    EXPECT_LT(out[16], 0.8f);

    // Outside sustain (released) the output is the plain envelope.
    VeskEnvelope plain(48000.0f), modulated(48000.0f);
    modulated.SetSustainInput(Modulation(100.0f));
    for (VeskEnvelope* v : {&plain, &modulated}) {
        v->SetAttackTime(5.0f);
        v->Start();
    }
    // 96 samples lie inside the 240 of the attack, so the 100 percent sustain input must not show
    // yet.
    EXPECT_EQ(Render(plain, 96), Render(modulated, 96));
}

TEST(VeskEnvelope, TakeOversContinueAnotherEnvelope)
{
    VeskEnvelope first(48000.0f), second(48000.0f);
    first.SetAttackInput(Modulation(10.0f));
    first.SetAttackTime(50.0f);
    first.Start();
    const auto a = Render(first, 320);
    second.SetAttackTime(50.0f);
    second.Start();
    const auto latched = first.GetLatchedAttack();
    // The first attack is latched at 480 samples while the second's own setting is 2400, so the
    // latched length has to go over as well as the position. The other two pairs are passed as not
    // latched.
    second.TakeOverLatched(latched.samples, latched.latched, 0.0f, false, 0.0f, false);
    second.TakeOverPosition(first.GetEngine().GetNotePosition(), first.GetGate());
    const auto b = Render(second, 320);
    // Rendered after the position was read, so both envelopes go on from sample 320 and cross the
    // attack's end at 480.
    auto rest = Render(first, 320);
    EXPECT_EQ(a[319] < 1.0f, true);
    EXPECT_EQ(b, rest);
}

} // namespace
