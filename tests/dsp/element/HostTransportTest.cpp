/*
 * Sets the fields of a transport record by hand and checks what its getters derive from them: the
 * distance to the next beat, tempo, time signature, rounded sample position and play state. An
 * input that makes no sense has to produce an empty checked_value, so the tests compare validity
 * as well as numbers. The beat cases run as a parameterized suite; the others build their records
 * inside the test.
 */
#include "dsp/element/HostTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using DSP::HostTransport;

// One row of the beat table. An empty expected value means that the transport must give no answer.
struct BeatCase {
    const char* what;
    double tempo;
    double rate;
    checked_value<double> position;
    checked_value<double> expected;
};

class FramesToNextBeat : public ::testing::TestWithParam<BeatCase> {};

// The distance is what is left of the current beat. With 24000 frames to a beat, position 48001 is
// one frame in and leaves 23999, while 48000 lies on a beat and gives 0, not 24000.
TEST_P(FramesToNextBeat, FromPositionTempoAndRate)
{
    const BeatCase c = GetParam();
    HostTransport transport;
    transport.tempo = c.tempo;
    transport.sampleRate = c.rate;
    transport.samplePosition = c.position;
    const checked_value<double> got = transport.GetFramesToNextBeat();
    // Has to be an ASSERT: once validity matches, a valid result means that expected can be
    // dereferenced too.
    ASSERT_EQ(got.IsValid(), c.expected.IsValid()) << c.what;
    if (got) {
        EXPECT_DOUBLE_EQ(*got, *c.expected) << c.what;
    }
}

// 120 bpm at 48 kHz: a beat every 24000 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramesToNextBeat,
    ::testing::Values(BeatCase {"on a beat", 120, 48000, 48000.0, 0.0},
                      BeatCase {"one frame after", 120, 48000, 48001.0, 23999.0},
                      BeatCase {"one frame before", 120, 48000, 23999.0, 1.0},
                      BeatCase {"at zero", 120, 48000, 0.0, 0.0}, BeatCase {"tempo zero", 0, 48000, 100.0, {}},
                      BeatCase {"negative tempo", -120, 48000, 100.0, {}},
                      BeatCase {"negative position", 120, 48000, -1.0, {}},
                      BeatCase {"no position", 120, 48000, {}, {}}, BeatCase {"no rate", 120, 0, 100.0, {}},
                      BeatCase {"infinite position", 120, 48000, std::numeric_limits<double>::infinity(), {}}));

TEST(HostTransportTest, TheHostsOwnBeatValueWins)
{
    HostTransport transport;
    transport.framesToNextBeat = 17.0;
    transport.tempo = 0; // would give nothing by itself
    ASSERT_TRUE(transport.GetFramesToNextBeat());
    EXPECT_EQ(*transport.GetFramesToNextBeat(), 17.0);
}

TEST(HostTransportTest, TempoAndTimeSignatureOnlyWhenMeaningful)
{
    HostTransport transport;
    // A fresh record has no tempo to report.
    EXPECT_FALSE(transport.GetTempo());
    transport.tempo = 97.5;
    EXPECT_EQ(transport.GetTempo(), checked_value<double>(97.5));

    checked_value<uint32_t> numerator, denominator;
    // A zero denominator empties both outputs, even though the numerator 3 is usable.
    transport.timeSignatureNumerator = 3;
    transport.timeSignatureDenominator = 0;
    transport.GetTimeSignature(numerator, denominator);
    EXPECT_FALSE(numerator);
    EXPECT_FALSE(denominator);
    transport.timeSignatureNumerator = 0;
    transport.timeSignatureDenominator = 4;
    transport.GetTimeSignature(numerator, denominator);
    EXPECT_FALSE(numerator);
    // The denominator is still 4, so both parts are now nonzero and both come back.
    transport.timeSignatureNumerator = 3;
    transport.GetTimeSignature(numerator, denominator);
    EXPECT_EQ(numerator, checked_value<uint32_t>(3));
    EXPECT_EQ(denominator, checked_value<uint32_t>(4));
}

TEST(HostTransportTest, SamplePositionRoundsHalfAwayFromZero)
{
    // Halves move away from zero on either side. A double holds 1e12 + 0.5 exactly, so the last
    // row is a true half and rounds up.
    const struct {
        double position;
        int64_t rounded;
    } cases[] = {{-2.5, -3}, {2.5, 3}, {-2.4, -2}, {1e12 + 0.5, 1000000000001}};
    for (const auto& c : cases) {
        HostTransport transport;
        transport.samplePosition = c.position;
        EXPECT_EQ(transport.GetHostSamplePosition(), checked_value<int64_t>(c.rounded)) << c.position;
    }
    HostTransport transport;
    EXPECT_FALSE(transport.GetHostSamplePosition());
    // NaN has no integer value and 1e30 is far beyond the int64_t range of about 9.2e18, so both
    // give an empty result instead of a converted number.
    transport.samplePosition = std::nan("");
    EXPECT_FALSE(transport.GetHostSamplePosition());
    transport.samplePosition = 1e30;
    EXPECT_FALSE(transport.GetHostSamplePosition());
}

TEST(HostTransportTest, TimeInfoFromPlayState)
{
    // States 2 and 3 count as playing, 1 and 4 as not playing; 0 and the out-of-range 5 leave the
    // flag empty.
    const struct {
        uint32_t state;
        checked_value<int32_t> playing;
    } cases[] = {{0, {}}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, {}}};
    for (const auto& c : cases) {
        HostTransport transport;
        transport.playState = c.state;
        transport.samplePosition = 10.0;
        DSP::HostTimeInfo info;
        info.extraValue = 7;
        transport.FillTimeInfo(info);
        EXPECT_EQ(info.isPlaying, c.playing) << c.state;
        EXPECT_EQ(info.samplePosition, checked_value<int64_t>(10));
        EXPECT_EQ(info.extraValue, checked_value<int32_t>(7)); // a plug-in leaves it alone
        // A state above 4 reads back as 0.
        EXPECT_EQ(transport.GetPlayState(), c.state <= 4 ? c.state : 0u);
    }
}

} // namespace
