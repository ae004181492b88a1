#include "dsp/blocks/SvfBandBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using DSP::SvfBandBank;

TEST(SvfBandBankTest, BandwidthToQ)
{
    // 1000 Hz wide around 1000 Hz: edges 618.03 and 1618.03, a ratio of the golden ratio
    // squared, whose unwarped Q is sqrt(r) / (r - 1) = 1.
    EXPECT_NEAR(SvfBandBank::BandwidthToQ(1000.0, 1000.0, 0.0), 1.0, 1e-12);
    // One octave: Q = sqrt(2) / (2 - 1).
    const double f = 1000.0 * std::sqrt(2.0) / 2.0 * 2.0; // geometric centre of edges f/sqrt2 .. f*sqrt2
    EXPECT_NEAR(SvfBandBank::BandwidthToQ(f, f / std::sqrt(2.0), 0.0), std::sqrt(2.0), 1e-9);
    // The warp narrows the band for centres near Nyquist.
    const double w = 2.0 * std::numbers::pi / 44100.0;
    EXPECT_LT(SvfBandBank::BandwidthToQ(15000.0, 1000.0, w), SvfBandBank::BandwidthToQ(15000.0, 1000.0, 0.0));
    EXPECT_EQ(SvfBandBank::BandwidthToQ(100.0, 1e6, w), 0.01);
    EXPECT_EQ(SvfBandBank::BandwidthToQ(0.0, 0.0, w), 0.01);
}

TEST(SvfBandBankTest, SectionCoefficients)
{
    SvfBandBank bank(48000.0, 3);
    EXPECT_EQ(bank.GetSectionCount(), 3);
    EXPECT_EQ(bank.GetMode(), 3);
    bank.SetSection(1, 1000.0, 2.0);
    const SvfBandBank::Section& s = bank.GetSection(1);
    const double g = std::tan(std::numbers::pi * 1000.0 / 48000.0);
    EXPECT_DOUBLE_EQ(s.g, g);
    EXPECT_DOUBLE_EQ(s.g2, 2.0 * g);
    EXPECT_DOUBLE_EQ(s.gPlusK, g + 0.5);
    EXPECT_DOUBLE_EQ(s.h, 1.0 / (g * 0.5 + 1.0 + g * g));

    bank.SetSection(2, 30000.0, 1.0);
    EXPECT_DOUBLE_EQ(bank.GetSection(2).g, std::tan(std::numbers::pi * (48000.0 * 0.499999999999) / 48000.0));

    bank.SetSection(3, 500.0, 1.0);
    bank.SetSection(-1, 500.0, 1.0);
    bank.SetBand(3, 500.0, 100.0);
    EXPECT_EQ(bank.GetSection(0).g, 0.0);

    bank.SetBand(0, 1000.0, 1000.0);
    const double q = SvfBandBank::BandwidthToQ(1000.0, 1000.0, bank.GetTwoPiOverRate());
    EXPECT_DOUBLE_EQ(bank.GetSection(0).gPlusK, g + 1.0 / q);
}

} // namespace
