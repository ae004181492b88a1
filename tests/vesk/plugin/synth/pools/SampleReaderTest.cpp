#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using DSP::Vesk::Sample;
using DSP::Vesk::XFadeTable;
using SampleTest::Channels;

// Frame i of channel c holds i + 1000 c, so every output names the frame it came from.
Channels Ramp(size_t frames, size_t channels = 2)
{
    Channels x(channels, std::vector<float>(frames));
    for (size_t c = 0; c < channels; ++c)
        std::iota(x[c].begin(), x[c].end(), float(1000 * c));
    return x;
}

struct SampleReaderTest : ::testing::Test {
    FileTestSupport::ScratchFolder folder;

    std::shared_ptr<Sample> Make(size_t frames, size_t channels = 2)
    {
        auto s = SampleTest::MakeSample(folder, Ramp(frames, channels));
        EXPECT_TRUE(s->IsValid());
        return s;
    }

    // Reads count frames in calls of `call` frames; the frames of channel 0 as played.
    static std::vector<float> Play(Sample& s, size_t count, uint32_t call = 32)
    {
        std::vector<float> played;
        std::vector<float> a(call), b(call);
        float* out[2] = {a.data(), b.data()};
        while (played.size() < count) {
            const uint32_t got = s.ReadFrames(call, 2, out);
            played.insert(played.end(), a.begin(), a.begin() + got);
            if (got < call)
                break;
        }
        played.resize(std::min(played.size(), count));
        return played;
    }

    static std::vector<float> Range(int from, int to) // inclusive, either direction
    {
        std::vector<float> r;
        for (int i = from;; i += from <= to ? 1 : -1) {
            r.push_back(float(i));
            if (i == to)
                break;
        }
        return r;
    }

    static std::vector<float> Join(std::initializer_list<std::vector<float>> parts)
    {
        std::vector<float> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

TEST_F(SampleReaderTest, ForwardsStopsAtTheEnd)
{
    auto s = Make(1000);
    s->SetPosition(990);
    std::vector<float> a(32), b(32);
    float* out[2] = {a.data(), b.data()};
    EXPECT_EQ(s->ReadFrames(32, 2, out), 10u);
    EXPECT_EQ(s->GetPosition(), 1000u);
    EXPECT_EQ(a[9], 999.0f);
    EXPECT_EQ(b[9], 1999.0f);
    EXPECT_EQ(s->ReadFrames(32, 2, out), 0u);

    s->SetPlaybackMode(Sample::kBackwards);
    s->SetPosition(20);
    EXPECT_EQ(Play(*s, 100), Range(19, 0));
}

TEST_F(SampleReaderTest, ForwardLoopLeavesOutTheLoopEnd)
{
    auto s = Make(1000);
    s->SetLoopEnabled(true);
    s->SetLoopFrames(100, 199);
    s->SetPosition(0);
    const auto expected = Join({Range(0, 198), Range(100, 198), Range(100, 198)});
    EXPECT_EQ(Play(*s, expected.size()), expected);
}

TEST_F(SampleReaderTest, BouncingModes)
{
    struct Case {
        uint32_t mode;
        bool loop;
        bool backwards;
        uint64_t start;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        // Without loop: once to the far loop point and back, then the end.
        {Sample::kFwdsBkwds, false, false, 0, Join({Range(0, 19), Range(19, 10)})},
        {Sample::kBkwdsFwds, false, true, 30, Join({Range(29, 10), Range(10, 19)})},
        // With loop: between the loop points for good.
        {Sample::kFwdsBkwds, true, false, 0,
         Join({Range(0, 19), Range(19, 10), Range(10, 19), Range(19, 10), Range(10, 19)})},
        {Sample::kBkwdsFwds, true, true, 30, Join({Range(29, 10), Range(10, 19), Range(19, 10), Range(10, 19)})},
        // Backwards with loop wraps from the loop start to the loop end.
        {Sample::kBackwards, true, true, 30, Join({Range(29, 10), Range(19, 10), Range(19, 10)})},
    };
    for (const Case& c : cases) {
        auto s = Make(30);
        s->SetPlaybackMode(c.mode);
        s->SetLoopEnabled(c.loop);
        s->SetLoopFrames(10, 20);
        s->SetBackwards(c.backwards);
        s->SetPosition(c.start);
        EXPECT_EQ(Play(*s, c.expected.size(), 7), c.expected) << c.mode << " " << c.loop;
    }
}

TEST_F(SampleReaderTest, MonoFeedsEveryOutput)
{
    auto s = Make(100, 1);
    std::vector<float> a(50), b(50);
    float* out[2] = {a.data(), b.data()};
    EXPECT_EQ(s->ReadFrames(50, 2, out), 50u);
    EXPECT_EQ(a, b);
}

TEST_F(SampleReaderTest, EmptyLoopsAndLongCrossfades)
{
    // Loop start at or after the end loops the whole sample.
    auto s = Make(50);
    s->SetLoopEnabled(true);
    s->SetLoopFrames(30, 30);
    s->ComputeLoop();
    EXPECT_EQ(s->GetEffectiveLoopStart(), 0u);
    EXPECT_EQ(s->GetEffectiveLoopEnd(), 49u);
    // A one-frame sample has an empty loop: the bouncing modes give nothing.
    auto one = Make(1);
    one->SetPlaybackMode(Sample::kFwdsBkwds);
    EXPECT_TRUE(Play(*one, 10).empty());
    // The cross-fade is cut to the loop and to the frames before its start.
    auto t = Make(1000);
    t->SetLoopEnabled(true);
    t->SetXFadeTable(std::make_shared<XFadeTable>(500));
    struct Case {
        uint64_t start, end, expected;
    };
    for (Case c : {Case {100, 199, 100}, Case {10, 20, 10}, Case {300, 320, 21}}) {
        t->SetLoopFrames(c.start, c.end);
        t->ComputeLoop();
        EXPECT_EQ(t->GetCrossfadeLength(), c.expected) << c.start;
    }
}

TEST_F(SampleReaderTest, LoopCrossfadeMixesTheTwoSegmentsByTheTable)
{
    const int N = 400, LS = 100, LE = 199, W = 32;
    const auto x = Ramp(N);
    struct Case {
        uint32_t mode;
        bool backwards;
    };
    for (Case c : {Case {Sample::kForwards, false}, Case {Sample::kBackwards, true}, Case {Sample::kFwdsBkwds, false},
                   Case {Sample::kBkwdsFwds, true}}) {
        SCOPED_TRACE(c.mode);
        auto s = Make(N);
        auto table = std::make_shared<XFadeTable>(W);
        s->SetXFadeTable(table);
        s->SetPlaybackMode(c.mode);
        s->SetLoopEnabled(true);
        s->SetLoopFrames(LS, LE);
        s->SetBackwards(c.backwards);
        s->SetPosition(150);
        const auto played = Play(*s, 200, 13);
        ASSERT_EQ(played.size(), 200u);
        // Walk the same path by hand and mix the frames near the turning point.
        const int X = W;
        std::vector<float> expected;
        int p = 150;
        bool back = c.backwards;
        auto T = [&](int i) { return table->Value(uint32_t(i)); };
        while (expected.size() < 200) {
            if (!back) {
                if (p >= LE) {
                    if (c.mode == Sample::kForwards)
                        p = LS;
                    else {
                        p = LE;
                        back = true;
                        continue;
                    }
                }
                const bool wrap = c.mode == Sample::kForwards;
                if (p >= LE - X + 1) {
                    const int d = LE - p;
                    const float partner = wrap ? x[0][size_t(p - (LE - LS))] : x[0][size_t(2 * LE - p - 1)];
                    expected.push_back(x[0][size_t(p)] * T(W - X + d) + partner * T(X - 1 - d));
                } else {
                    expected.push_back(x[0][size_t(p)]);
                }
                ++p;
            } else {
                if (p <= LS) {
                    if (c.mode == Sample::kBackwards)
                        p = LE;
                    else {
                        p = LS;
                        back = false;
                        continue;
                    }
                }
                const int q = p - 1, e = q - LS;
                const bool wrap = c.mode == Sample::kBackwards;
                if (p < LS + X) {
                    const float partner = wrap ? x[0][size_t(q + (LE - LS))] * T(W - 2 - e)
                                               : x[0][size_t(2 * LS - q - 1)] * T(X - 2 - e);
                    expected.push_back(x[0][size_t(q)] * T(e + 1) + partner);
                } else {
                    expected.push_back(x[0][size_t(q)]);
                }
                --p;
            }
        }
        for (size_t i = 0; i < 200; ++i)
            ASSERT_FLOAT_EQ(played[i], expected[i]) << i;
        // The mix is a true cross-fade: the curves' powers add to one, so the weights
        // of both segments are inside (0, 1).
        EXPECT_GT(T(0), 0.0f);
        EXPECT_LT(T(W - 1), 1.0f);
    }
}

// A loop of whole cycles wraps without a tick: the pass after the wrap goes on from the
// frame the cross-fade brought in, so no step is larger than the tone's own (a frame left
// out doubles the step at the wrap). A cross-fade shortened to the room beside the loop
// keeps the tone's level exactly: its weights sum to one.
TEST_F(SampleReaderTest, WholeCycleLoopWrapsWithoutAStep)
{
    constexpr int kPeriod = 100;
    const struct Case {
        const char* name;
        int N, LS, LE;
        uint32_t W;
        float largestStep; // against the tone's own
    } cases[] = {
        // The curves' sum reaches 1.23 in the middle of the full fade; a skipped frame makes it 2.
        {"full fade", 1000, 200, 600, 64, 1.3f},
        {"shortened to the room before and after", 600, 100, 500, 256, 1.01f},
        {"shortened to a few frames", 420, 10, 410, 512, 1.01f},
    };
    for (const Case& c : cases) {
        Channels tone(2, std::vector<float>(size_t(c.N)));
        for (int i = 0; i < c.N; ++i)
            tone[0][size_t(i)] = tone[1][size_t(i)] = float(std::sin(2.0 * M_PI * i / kPeriod));
        const float plainStep = float(2.0 * std::sin(M_PI / kPeriod));
        for (uint32_t mode : {Sample::kForwards, Sample::kBackwards}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Sample::kForwards ? " forwards" : " backwards"));
            auto s = SampleTest::MakeSample(folder, tone);
            s->SetXFadeTable(std::make_shared<XFadeTable>(c.W));
            s->SetPlaybackMode(mode);
            s->SetLoopEnabled(true);
            s->SetLoopFrames(uint64_t(c.LS), uint64_t(c.LE));
            s->SetBackwards(mode == Sample::kBackwards);
            s->SetPosition(uint64_t(mode == Sample::kBackwards ? c.LE : c.LS));
            const size_t count = size_t(3 * (c.LE - c.LS));
            const auto played = Play(*s, count, 17);
            ASSERT_EQ(played.size(), count);
            float largest = 0.0f;
            for (size_t i = 1; i < played.size(); ++i)
                largest = std::max(largest, std::fabs(played[i] - played[i - 1]));
            EXPECT_LT(largest, c.largestStep * plainStep);
        }
    }
}

// A cross-fade shortened below the table's length (the room before the loop start or after its
// end, or the loop itself, is shorter) still runs its whole course: at every frame the two
// weights sum to one, the outgoing weight falls from the plain frame before the fade to the
// plain frame after it in steps no larger than a fade of that length needs, so that neither
// end steps. The weights are read back from two channels: one of ones (their sum) and one of
// frame numbers (which of the pair each weight belongs to).
TEST_F(SampleReaderTest, AShortenedCrossfadeSumsToOneAndRunsItsWholeCourse)
{
    const struct Layout {
        int N, LS, LE;
        uint32_t W;
    } layouts[] = {
        {300, 10, 290, 64},   // ten frames of room on either side
        {400, 150, 170, 64},  // a loop of 21 frames
        {300, 3, 295, 64},    // three and five frames of room
        {300, 2, 298, 64},    // the shortest fade with a frame of its own
        {1000, 37, 900, 500}, // a long table
        {2000, 400, 1700, 500},
    };
    const struct Path {
        uint32_t mode;
        bool backwards;
    } paths[] = {{Sample::kForwards, false}, {Sample::kBackwards, true},  {Sample::kFwdsBkwds, false},
                 {Sample::kFwdsBkwds, true}, {Sample::kBkwdsFwds, false}, {Sample::kBkwdsFwds, true}};
    int shortened = 0;
    for (const Layout& l : layouts) {
        Channels x(2, std::vector<float>(size_t(l.N), 1.0f));
        std::iota(x[1].begin(), x[1].end(), 0.0f);
        for (const Path& path : paths) {
            SCOPED_TRACE(std::to_string(l.N) + " frames, loop " + std::to_string(l.LS) + ".." + std::to_string(l.LE) +
                         ", table " + std::to_string(l.W) + ", mode " + std::to_string(path.mode) +
                         (path.backwards ? " backwards" : " forwards"));
            auto s = SampleTest::MakeSample(folder, x);
            s->SetXFadeTable(std::make_shared<XFadeTable>(l.W));
            s->SetPlaybackMode(path.mode);
            s->SetLoopEnabled(true);
            s->SetLoopFrames(uint64_t(l.LS), uint64_t(l.LE));
            s->SetBackwards(path.backwards);
            s->ComputeLoop();
            const int X = int(s->GetCrossfadeLength());
            if (X < 2 || X >= int(l.W))
                continue;
            ++shortened;
            // From the plain frame before the fade through its X - 1 frames to the first plain
            // frame after it.
            s->SetPosition(uint64_t(path.backwards ? l.LS + X : l.LE - X));
            std::vector<float> ones(size_t(X) + 1), frames(size_t(X) + 1);
            float* out[2] = {ones.data(), frames.data()};
            ASSERT_EQ(s->ReadFrames(uint32_t(X) + 1, 2, out), uint32_t(X) + 1);
            const bool wrap = (path.mode == Sample::kForwards && !path.backwards) ||
                              (path.mode == Sample::kBackwards && path.backwards);
            std::vector<float> outgoing {1.0f};
            for (int n = 1; n < X; ++n) {
                const int p = path.backwards ? l.LS + X - 1 - n : l.LE - X + n;
                const int partner = path.backwards ? (wrap ? p + (l.LE - l.LS) : 2 * l.LS - p - 1)
                                                   : (wrap ? p - (l.LE - l.LS) : 2 * l.LE - p - 1);
                ASSERT_NEAR(ones[size_t(n)], 1.0f, 1e-6f) << "frame " << n << " of the fade";
                outgoing.push_back((frames[size_t(n)] - float(partner)) / float(p - partner));
            }
            outgoing.push_back(0.0f);
            for (size_t i = 1; i < outgoing.size(); ++i) {
                EXPECT_LE(outgoing[i], outgoing[i - 1] + 1e-3f) << "frame " << i;
                EXPECT_LE(outgoing[i - 1] - outgoing[i], 2.0f / float(X)) << "frame " << i;
            }
        }
    }
    EXPECT_GE(shortened, 20) << "the layouts shorten the fade on most paths";
}

// Loop frames, start offsets and cross-fade lengths come from presets and host state:
// whatever they are, nothing is read outside the sample or the table (ASan watches).
TEST_F(SampleReaderTest, NoSettingReadsOutsideTheSampleOrTheTable)
{
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 16; ++n)
        lengths.push_back(n);
    for (size_t n : {23, 31, 32, 33, 47, 63, 64})
        lengths.push_back(n);
    for (size_t N : lengths) {
        auto s = Make(N, 1);
        ASSERT_TRUE(s->IsValid());
        const std::vector<uint64_t> points = {0, 1, N / 3, N / 2, N - 1, N, N + 7, UINT64_MAX};
        const std::vector<uint64_t> positions = {0, 1, N / 2, N - 1, N, N + 100};
        std::vector<std::shared_ptr<XFadeTable>> tables = {nullptr};
        for (uint32_t w : {1u, 2u, 3u, 7u, 64u, 300u})
            tables.push_back(std::make_shared<XFadeTable>(w));
        std::vector<float> a(40), b(40);
        float* out[2] = {a.data(), b.data()};
        for (const auto& table : tables) {
            s->SetXFadeTable(table);
            for (uint32_t mode = 0; mode < 4; ++mode)
                for (bool loop : {false, true})
                    for (uint64_t ls : points)
                        for (uint64_t le : points)
                            for (uint64_t p : positions)
                                for (bool back : {false, true}) {
                                    s->SetPlaybackMode(mode);
                                    s->SetLoopEnabled(loop);
                                    s->SetLoopFrames(ls, le);
                                    s->SetBackwards(back);
                                    s->SetPosition(p);
                                    for (int call = 0; call < 3; ++call) {
                                        const uint32_t got = s->ReadFrames(40, 2, out);
                                        ASSERT_LE(got, 40u);
                                        ASSERT_LE(s->GetPosition(), N);
                                    }
                                }
        }
    }
}

} // namespace
