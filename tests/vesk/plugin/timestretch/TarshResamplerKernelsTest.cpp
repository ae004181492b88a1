// The resampler's inner loops against each other: the eight-lane kernel adds the same
// products in another order, so its reads stay within -120 dB of the four-lane kernel's at
// every table, and it reads nothing past a window that ends at the ring's end; the vector
// tap finder finds the very taps the scalar one does, wherever the positions lie; the one
// pass reads the very bits of the finder and kernel it stands for, and leaves to them a run
// that leaves the ring; and a frame reads the same whichever call of a host's blocks it
// falls in.
#include "vesk/timestretch/TarshResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

using KvTarsh::Resampler;

Resampler& Sixteen()
{
    static Resampler* resampler = [] {
        auto* r = new Resampler(1024, 16);
        r->SetKernelWidth(8.0f);
        return r;
    }();
    return *resampler;
}

// Noise in [-1, 1), the same every run.
std::vector<float> Noise(size_t n)
{
    std::vector<float> v(n);
    uint32_t s = 12345;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = float(s >> 8) / float(1u << 23) - 1.0f;
    }
    return v;
}

// The most taps past its reference sample any phase of the table for ratio reads.
int LookAhead(const Resampler& r, double ratio)
{
    const int t = r.SelectTable(float(ratio));
    int most = 0;
    for (int j = 0; j <= r.GetPhaseCount(t); ++j)
        most = std::max(most, r.GetPhaseLength(t, j) - r.GetPhaseOffset(t, j));
    return most;
}

std::vector<float> Read(Resampler& r, KvTarsh::RunKernel kernel, const float* ring, int64_t n, double start, int frames,
                        double ratio, KvTarsh::TapFinder finder = &KvTarsh::FindTapsScalar)
{
    r.UseRunKernel(kernel);
    r.UseTapFinder(finder);
    std::vector<float> out(size_t(frames), -9.0f);
    const float* in[1] = {ring};
    float* o[1] = {out.data()};
    r.Process(in, 1, n, start, o, 0, frames, ratio, float(ratio), false);
    return out;
}

TEST(TarshResamplerKernels, EightLanesReadAsFourWithinMinus120dB)
{
    if (!KvTarsh::HasAvx2())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    Resampler& r = Sixteen();
    const KvTarsh::RunKernel best = KvTarsh::BestRunKernel();
    EXPECT_EQ(best, &KvTarsh::ReadRunAvx2);
    EXPECT_EQ(Resampler(64, 2).GetRunKernel(), best);
    const int64_t n = 6000;
    const int reach = r.GetLargestLookAhead() + 1;
    // The ring sits at each float offset from a 32-byte boundary, with not-a-number past its
    // end: a kernel that reads past a window brings it into the sum.
    std::vector<float> buffer(size_t(n) + 64, std::numeric_limits<float>::quiet_NaN());
    const std::vector<float> noise = Noise(size_t(n));
    const double limit = std::pow(10.0, -120.0 / 20.0);
    double worst = 0.0;
    // Every table (ratios 1 to 40), a step of 1 that does not copy, and reads slower than
    // the input; run lengths about the kernels' groups of 4, 8 and the runs of 64.
    for (double ratio : {0.5, 0.973, 1.0, 1.31, 2.2, 3.4, 5.9, 10.6, 16.0, 40.0}) {
        for (int frames : {1, 3, 7, 8, 9, 63, 64, 65, 130}) {
            for (int offset = 0; offset < 8; ++offset) {
                const uintptr_t misalign = reinterpret_cast<uintptr_t>(buffer.data()) % 32 / sizeof(float);
                float* ring = buffer.data() + (8 - misalign) % 8 + offset;
                std::copy(noise.begin(), noise.end(), ring);
                const double span = ratio * double(frames);
                if (span + 2.0 * reach + 4.0 > double(n))
                    continue;
                // From near the front, and with the last frame's reference sample as far in
                // as the table reads ahead: its window ends at the ring's end or a tap before.
                const double last = double(n - LookAhead(r, ratio)) + 0.01 + 0.1 * offset;
                for (double start : {reach + 0.37, last - ratio * double(frames - 1)}) {
                    SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", " << frames << " frames, offset "
                                                    << offset << ", start " << start);
                    const std::vector<float> four = Read(r, &KvTarsh::ReadRunSse2, ring, n, start, frames, ratio);
                    const std::vector<float> eight = Read(r, best, ring, n, start, frames, ratio);
                    for (int i = 0; i < frames; ++i) {
                        ASSERT_TRUE(std::isfinite(eight[size_t(i)])) << "frame " << i;
                        const double d = std::fabs(double(eight[size_t(i)]) - double(four[size_t(i)]));
                        worst = std::max(worst, d);
                        ASSERT_LE(d, limit) << "frame " << i;
                    }
                }
                std::fill(ring, ring + n, std::numeric_limits<float>::quiet_NaN());
            }
        }
    }
    r.UseRunKernel(best);
    r.UseTapFinder(KvTarsh::BestTapFinder());
    std::printf("worst difference %.1f dB\n", worst > 0.0 ? 20.0 * std::log10(worst) : -999.0);
}

TEST(TarshResamplerKernels, VectorTapFinderFindsWhatTheScalarOneFinds)
{
    if (!KvTarsh::HasAvx2())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    Resampler& r = Sixteen();
    EXPECT_EQ(KvTarsh::BestTapFinder(), &KvTarsh::FindTapsAvx2);
    EXPECT_EQ(Resampler(64, 2).GetTapFinder(), &KvTarsh::FindTapsAvx2);
    const int64_t n = 3000;
    const std::vector<float> ring = Noise(size_t(n));
    // Inside the ring, across its ends (the wrapped reads), at a step of exactly 1 (phases
    // at the table's ends), and far out, where the vector finder hands over.
    const double starts[] = {300.25, 0.0, -40.7, 2990.5, 1.0e6 + 0.3, 3.0e9 + 0.71, -2.5e9};
    for (double ratio : {0.61, 1.0, 1.0 / 1024.0, 1.7, 3.4, 6.4, 16.0}) {
        for (double start : starts) {
            for (int frames : {3, 4, 64, 70}) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", start " << start << ", " << frames);
                const std::vector<float> scalar = Read(r, &KvTarsh::ReadRunSse2, ring.data(), n, start, frames, ratio,
                                                       &KvTarsh::FindTapsScalar);
                const std::vector<float> vector = Read(r, &KvTarsh::ReadRunSse2, ring.data(), n, start, frames, ratio,
                                                       &KvTarsh::FindTapsAvx2);
                for (int i = 0; i < frames; ++i)
                    ASSERT_EQ(std::memcmp(&scalar[size_t(i)], &vector[size_t(i)], sizeof(float)), 0)
                        << "frame " << i << ": " << scalar[size_t(i)] << " against " << vector[size_t(i)];
            }
        }
    }
    r.UseRunKernel(KvTarsh::BestRunKernel());
    r.UseTapFinder(KvTarsh::BestTapFinder());
}

TEST(TarshResamplerKernels, AFrameReadsTheSameWhereverTheCallsSplitTheFrames)
{
    Resampler& r = Sixteen();
    const int64_t n = 3000;
    const std::vector<float> ring = Noise(size_t(n));
    std::vector<std::pair<KvTarsh::RunKernel, KvTarsh::TapFinder>> loops = {
        {&KvTarsh::ReadRunSse2, &KvTarsh::FindTapsScalar}};
    if (KvTarsh::HasAvx2())
        loops.push_back({&KvTarsh::ReadRunAvx2, &KvTarsh::FindTapsAvx2});
    constexpr int kFrames = 150;
    // Calls of these lengths in turn, about the kernels' groups of four and eight and the runs
    // the taps are found for.
    const int lengths[] = {1, 3, 8, 13, 17, 29, 64};
    for (const auto& [kernel, finder] : loops) {
        // The unstretched table (0.9999 from just past a whole sample: a stretch of its few
        // 17-tap phases among 16-tap ones) and the stretched tables' 25/26, 54/55 and 256/257 taps.
        for (double ratio : {0.9999, 0.973, 1.31, 3.4, 16.0}) {
            // Inside the ring, and over its end (frames that wrap among frames that do not).
            for (double start : {200.37, 200.0003, double(n) - 0.6 * ratio * kFrames}) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", start " << start);
                const std::vector<float> whole = Read(r, kernel, ring.data(), n, start, kFrames, ratio, finder);
                std::vector<float> split;
                double a = start;
                for (size_t k = 0; split.size() < size_t(kFrames); ++k) {
                    const int frames = std::min(lengths[k % std::size(lengths)], kFrames - int(split.size()));
                    const std::vector<float> part = Read(r, kernel, ring.data(), n, a, frames, ratio, finder);
                    split.insert(split.end(), part.begin(), part.end());
                    for (int i = 0; i < frames; ++i)
                        a += ratio; // the positions' own chain of additions
                }
                for (int i = 0; i < kFrames; ++i)
                    ASSERT_EQ(std::memcmp(&whole[size_t(i)], &split[size_t(i)], sizeof(float)), 0)
                        << "frame " << i << ": " << whole[size_t(i)] << " against " << split[size_t(i)];
            }
        }
    }
    r.UseRunKernel(KvTarsh::BestRunKernel());
    r.UseTapFinder(KvTarsh::BestTapFinder());
}

TEST(TarshResamplerKernels, OnePassReadsTheBitsOfTheFinderAndKernelItStandsFor)
{
    if (!KvTarsh::HasAvx2())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    Resampler& r = Sixteen();
    const int64_t n = 3000;
    // Three channels of their own, with not-a-number past the ring's end: a masked tail that
    // read past a window would bring it in.
    std::vector<float> buffer(3 * (size_t(n) + 16), std::numeric_limits<float>::quiet_NaN());
    const std::vector<float> noise = Noise(3 * size_t(n));
    float* rings[3];
    for (size_t c = 0; c < 3; ++c) {
        rings[c] = buffer.data() + c * (size_t(n) + 16);
        std::copy(noise.begin() + std::ptrdiff_t(c * size_t(n)), noise.begin() + std::ptrdiff_t((c + 1) * size_t(n)),
                  rings[c]);
    }
    // Every table and every path of its rows (16 taps throughout, 16 and 17, 25 and 26, 54 and
    // 55, the general ones past them), runs about the groups of eight and the runs of 64,
    // inside the ring, over either end, and where the vector finder hands over.
    const double ratios[] = {0.5, 0.9999, 1.0, 1.0 / 1024.0, 1.31, 2.2, 3.4, 5.9, 10.6, 16.0};
    const double starts[] = {300.25, 40.0003, 2700.5, -3.7, 2990.5, 3.0e9 + 0.71};
    for (double ratio : ratios) {
        for (double start : starts) {
            for (int frames : {1, 7, 8, 9, 31, 32, 64, 65, 150}) {
                for (int channels = 1; channels <= 3; ++channels) {
                    SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", start " << start << ", " << frames
                                                    << " frames, " << channels << " channels");
                    std::vector<std::vector<float>> found(3), pass(3);
                    for (auto* out : {&found, &pass}) {
                        float* o[3];
                        for (size_t c = 0; c < 3; ++c) {
                            (*out)[c].assign(size_t(frames) + 2, -9.0f);
                            o[c] = (*out)[c].data();
                        }
                        // The scalar finder keeps Process off the one pass; both kernels are the same.
                        r.UseRunKernel(&KvTarsh::ReadRunAvx2);
                        r.UseTapFinder(out == &found ? &KvTarsh::FindTapsScalar : &KvTarsh::FindTapsAvx2);
                        r.Process(rings, channels, n, start, o, 1, frames, ratio, float(ratio), false);
                    }
                    for (int c = 0; c < 3; ++c)
                        for (int i = 0; i < frames + 2; ++i)
                            ASSERT_EQ(
                                std::memcmp(&found[size_t(c)][size_t(i)], &pass[size_t(c)][size_t(i)], sizeof(float)),
                                0)
                                << "channel " << c << " frame " << i << ": " << found[size_t(c)][size_t(i)]
                                << " against " << pass[size_t(c)][size_t(i)];
                }
            }
        }
    }
    r.UseRunKernel(KvTarsh::BestRunKernel());
    r.UseTapFinder(KvTarsh::BestTapFinder());
}

TEST(TarshResamplerKernels, OnePassLeavesARunThatLeavesTheRingUntouched)
{
    if (!KvTarsh::HasAvx2())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    Resampler r(64, 2);
    r.SetKernelWidth(8.0f);
    // The unstretched table: 16 and 17 taps, 8 either side of the position.
    const KvTarsh::TapLayout& t = r.GetTapLayout(0);
    const std::vector<float> ring = Noise(400);
    const float* rings[1] = {ring.data()};
    struct Case {
        double start, step;
        int run;
        bool reads;
    };
    // Windows reach 8 taps either side; the last frame's window decides as much as the first's.
    const Case cases[] = {{100.5, 1.25, 64, true}, {3.0, 0.5, 10, false},   {380.0, 0.1, 64, true},
                          {390.0, 0.1, 64, false}, {100.0, 1.0, 65, false}, {std::nan(""), 1.0, 8, false},
                          {2.5e9, 1.0, 8, false},  {-50.0, 0.0, 1, false},  {100.0, -1.0, 64, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", step " << c.step << ", " << c.run << " frames");
        std::vector<float> out(size_t(c.run), -9.0f);
        float* o[1] = {out.data()};
        double position = c.start;
        const bool reads = KvTarsh::ReadRunOnePassAvx2(t, position, c.step, c.run, 400, rings, 1, o, 0);
        EXPECT_EQ(reads, c.reads);
        if (reads) {
            double a = c.start;
            for (int i = 0; i < c.run; ++i)
                a += c.step;
            EXPECT_EQ(position, a) << "the position advances by the frames' own chain of additions";
        } else {
            EXPECT_TRUE(std::isnan(c.start) ? std::isnan(position) : position == c.start);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == -9.0f; }));
        }
    }
}

} // namespace
