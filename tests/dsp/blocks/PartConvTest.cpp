/*
 * Checks a staged block convolver through its layout getters and by comparing its output with a
 * plain FIR computed in double precision. Make prepares a convolver and gives it kernels, and
 * Convolve streams one channel through it block by block, so the state carried from call to call
 * is tested along with the arithmetic. Later tests interrupt that stream with a reset, a new block
 * size, a kernel swap or a copy, and look for leftovers or gaps in the samples that follow.
 */
#include "dsp/blocks/PartConv.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DSP::PartConv;
using DSPTest::DirectFir;
using DSPTest::MaxDifference;
using DSPTest::Noise;

// Float output is held against double references, so a small difference has to be allowed. The
// copy test asks for exact equality instead, because there the convolver is compared with itself.
constexpr double kTolerance = 1e-5;

// The list needs at least one kernel, and all must be as long as the first, because kernels[0]
// sets the tap count for the set. Callers often pass a temporary list, so the pointers gathered
// here are good only until the caller's statement ends.
std::unique_ptr<PartConv> Make(int channels, int block, const std::vector<std::vector<float>>& kernels)
{
    auto conv = std::make_unique<PartConv>();
    conv->Prepare(channels, 44100, block);
    std::vector<const float*> pointers;
    for (const auto& k : kernels)
        pointers.push_back(k.data());
    conv->SetKernel(pointers.data(), int(kernels[0].size()), int(kernels.size()));
    return conv;
}

// One channel in blocks of the given size (the last block padded with zeros).
std::vector<float> Convolve(PartConv& conv, const std::vector<float>& x, int block)
{
    std::vector<float> y(x.size());
    std::vector<float> in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
    for (size_t done = 0; done < x.size(); done += size_t(block)) {
        const size_t n = std::min(x.size() - done, size_t(block));
        // Clears the previous block, so that a short last block is followed by zeros and not by
        // old input.
        std::fill(in.begin(), in.end(), 0.0f);
        std::copy_n(x.begin() + long(done), n, in.begin());
        float* inPtr[1] = {in.data()};
        float* outPtr[1] = {out.data()};
        // The convolver gets a whole block even when only n samples are left. The padding enters
        // its state too, so a second Convolve continues the same signal without a gap only if
        // x.size() is a multiple of block.
        conv.Process(inPtr, block, outPtr);
        std::copy_n(out.begin(), n, y.begin() + long(done));
    }
    return y;
}

// In each row the own length plus the nested taps gives the whole kernel, as in 512 + 1536 = 2048
// for block 256. A partitioned stage cuts its own taps into pieces of one block, rounded up: 100
// taps at block 64 make 2. The overlap is one block when partitioned, otherwise block plus own
// length, as in 64 + 40 = 104.
struct LayoutCase {
    int block;
    int taps;
    int headMultiplier;
    int ownLength;
    bool partitioned;
    int partitions;
    int fftSize;
    int overlap;
    int nestedBlock; // 0: no nested stage
    int nestedTaps;
};

class PartConvLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PartConvLayout, StagesAsDesigned)
{
    const LayoutCase c = GetParam();
    // Zeros will do as taps, since only the layout is read and no audio is processed.
    auto conv = Make(1, c.block, {std::vector<float>(size_t(c.taps), 0.0f)});
    EXPECT_EQ(conv->GetHeadMultiplier(), c.headMultiplier);
    EXPECT_EQ(conv->GetOwnLength(), c.ownLength);
    EXPECT_EQ(conv->IsPartitioned(), c.partitioned);
    EXPECT_EQ(conv->GetPartitionCount(), c.partitions);
    EXPECT_EQ(conv->GetFFTSize(), c.fftSize);
    EXPECT_EQ(conv->GetOverlapLength(), c.overlap);
    const PartConv* nested = conv->GetNestedStage();
    // Stops the test on a mismatch; past this point a null stage simply means that the row expects
    // none.
    ASSERT_EQ(nested != nullptr, c.nestedBlock != 0);
    if (nested) {
        EXPECT_EQ(nested->GetMaxBlock(), c.nestedBlock);
        EXPECT_EQ(nested->GetKernelLength(), c.nestedTaps);
    }
}

// The nested stage runs at twice the outer block: 512 under 256 and 128 under 64. At block 64 the
// head multiplier is 1 for 2048 taps but 2 for the short kernels that fit in one stage.
INSTANTIATE_TEST_SUITE_P(Cases, PartConvLayout,
                         ::testing::Values(LayoutCase {512, 2048, 2, 2048, true, 4, 1024, 512, 0, 0},
                                           LayoutCase {256, 2048, 2, 512, true, 2, 512, 256, 512, 1536},
                                           LayoutCase {64, 2048, 1, 64, false, 1, 128, 128, 128, 1984},
                                           LayoutCase {64, 100, 2, 100, true, 2, 128, 64, 0, 0},
                                           LayoutCase {64, 40, 2, 40, false, 1, 128, 104, 0, 0}));

TEST(PartConvTest, DeepestStageOfALongKernel)
{
    // 32 -> 64 -> ... -> 2048 (h = 2) -> 4096: seven nested levels.
    auto conv = Make(1, 32, {std::vector<float>(65536, 0.0f)});
    // The deepest stage works on 4096 samples, which take 4096 / 32 = 128 outer blocks to arrive.
    EXPECT_EQ(conv->GetPeriod(), 128);
    const PartConv* stage = conv.get();
    while (stage->GetNestedStage())
        stage = stage->GetNestedStage();
    EXPECT_EQ(stage->GetMaxBlock(), 4096);
    // The stages above take 32 + 64 + 128 + 256 + 512 + 1024 = 2016 taps with h = 1 and 2 x 2048 =
    // 4096 with h = 2, together 6112.
    EXPECT_EQ(stage->GetKernelLength(), 65536 - 6112);
}

struct DirectCase {
    int block;
    int taps;
    int frames;
};

class PartConvAgainstDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(PartConvAgainstDirect, MatchesADirectFir)
{
    const DirectCase c = GetParam();
    const std::vector<float> kernel = DSPTest::DecayingKernel(static_cast<size_t>(c.taps), uint32_t(c.taps + c.block));
    auto conv = Make(1, c.block, {kernel});
    const std::vector<float> x = Noise(static_cast<size_t>(c.frames), 5);
    EXPECT_LT(MaxDifference(Convolve(*conv, x, c.block), DirectFir(x, kernel)), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartConvAgainstDirect,
                         ::testing::Values(DirectCase {512, 2048, 6000}, DirectCase {256, 2048, 6000},
                                           DirectCase {64, 2048, 6000}, DirectCase {64, 40, 1000},
                                           DirectCase {64, 100, 1000}, DirectCase {100, 1500, 5000},
                                           // six nested levels, the deepest spread over a period of 64 blocks
                                           DirectCase {16, 4096, 14000}));

// An impulse train across a kernel of 65536 taps: every stage boundary (h x B of each
// level) and several periods of the deepest stage.
TEST(PartConvTest, LongKernelImpulseResponse)
{
    const std::vector<float> kernel = DSPTest::DecayingKernel(65536, 60);
    for (int block : {32, 512}) {
        SCOPED_TRACE(block);
        auto conv = Make(1, block, {kernel});
        // Position 70001 lies inside a block for both sizes (17 samples in for 32, 369 for 512).
        // The responses of the first three impulses end before frame 150000, while the last one is
        // cut off after 10000 samples.
        const std::vector<DSPTest::Impulse> impulses = {{0, 1.0f}, {5000, -0.5f}, {70001, 0.25f}, {140000, 1.0f}};
        const size_t frames = 150000;
        const std::vector<float> x = DSPTest::ImpulseSignal(frames, impulses);
        EXPECT_LT(MaxDifference(Convolve(*conv, x, block), DSPTest::SparseFir(frames, impulses, kernel)), kTolerance);
    }
}

TEST(PartConvTest, ResetStartsAgainWithoutAGap)
{
    const std::vector<float> kernel = DSPTest::DecayingKernel(4096, 61);
    auto conv = Make(1, 16, {kernel});
    const std::vector<float> x = Noise(9000, 62);
    // 3000 samples make 188 blocks of 16, which is no multiple of the 64-block period, so the
    // reset comes while a period is under way.
    Convolve(*conv, std::vector<float>(x.begin(), x.begin() + 3000), 16);
    conv->Reset();
    EXPECT_LT(MaxDifference(Convolve(*conv, x, 16), DirectFir(x, kernel)), kTolerance);
}

TEST(PartConvTest, AnotherBlockSizeRebuildsAndStartsFromSilence)
{
    const std::vector<float> kernel = DSPTest::DecayingKernel(2048, 63);
    auto conv = Make(1, 512, {kernel});
    const std::vector<float> x = Noise(4096, 64);
    Convolve(*conv, x, 512);
    // Nothing is prepared again here: the smaller block passed to Process has to trigger the
    // rebuild by itself. The kernel must survive it, and the history of the first run must not, or
    // its tail would show in the first 2047 outputs.
    EXPECT_LT(MaxDifference(Convolve(*conv, x, 256), DirectFir(x, kernel)), kTolerance);
    EXPECT_EQ(conv->GetMaxBlock(), 256);
}

TEST(PartConvTest, KernelSwapOfTheSameLengthKeepsTheState)
{
    const std::vector<float> kernel = DSPTest::DecayingKernel(4096, 65);
    auto conv = Make(1, 32, {kernel});
    const std::vector<float> x = Noise(12000, 66);
    // 6400 is 200 whole blocks of 32, so no padding zeros get in between the two halves.
    std::vector<float> y = Convolve(*conv, std::vector<float>(x.begin(), x.begin() + 6400), 32);
    const float* kernels[1] = {kernel.data()};
    // The taps are the same as before, so the joined output must equal one uninterrupted run; a
    // cleared history would lose the tail of the first 6400 samples.
    conv->SetKernel(kernels, 4096, 1);
    const std::vector<float> rest = Convolve(*conv, std::vector<float>(x.begin() + 6400, x.end()), 32);
    y.insert(y.end(), rest.begin(), rest.end());
    EXPECT_LT(MaxDifference(y, DirectFir(x, kernel)), kTolerance);
}

TEST(PartConvTest, InPlaceAndPerChannelKernels)
{
    // Three channels, two kernels: channel 2 uses the last kernel.
    const int taps = 3000, block = 64, frames = 8000;
    const std::vector<float> k0 = DSPTest::DecayingKernel(taps, 70), k1 = DSPTest::DecayingKernel(taps, 71);
    auto conv = Make(3, block, {k0, k1});
    std::vector<std::vector<float>> x = {Noise(frames, 72), Noise(frames, 73), Noise(frames, 74)};
    // Process overwrites y, while x stays untouched as input for the references.
    std::vector<std::vector<float>> y = x;
    for (int done = 0; done + block <= frames; done += block) {
        float* io[3] = {y[0].data() + done, y[1].data() + done, y[2].data() + done};
        // A null output makes the convolver write its result over the input buffers.
        conv->Process(io, block, nullptr);
    }
    EXPECT_LT(MaxDifference(y[0], DirectFir(x[0], k0)), kTolerance);
    EXPECT_LT(MaxDifference(y[1], DirectFir(x[1], k1)), kTolerance);
    EXPECT_LT(MaxDifference(y[2], DirectFir(x[2], k1)), kTolerance);
}

// Bands that filter the same input share its transforms: the keeper runs first.
TEST(PartConvTest, SharedInputSpectra)
{
    const int block = 64, frames = 64 * 94;
    const std::vector<float> k0 = DSPTest::DecayingKernel(2048, 80), k1 = DSPTest::DecayingKernel(2048, 81);
    auto keeper = Make(1, block, {k0});
    auto sharer = Make(1, block, {k1});
    keeper->SetKeepInputSpectra(true);
    sharer->SetSharedInput(keeper.get());
    const std::vector<float> x = Noise(frames, 82);
    std::vector<float> y0(frames), y1(frames);
    for (int done = 0; done < frames; done += block) {
        std::vector<float> in(x.begin() + done, x.begin() + done + block);
        float* inPtr[1] = {in.data()};
        float* out0[1] = {y0.data() + done};
        float* out1[1] = {y1.data() + done};
        keeper->Process(inPtr, block, out0);
        // Silence in: the sharer's own taps can only come from the keeper's spectra.
        std::vector<float> silence(block, 0.0f);
        float* silencePtr[1] = {silence.data()};
        // The stages below the sharer's own taps are fed from its silent input and so add nothing,
        // which is why y1 is compared with the head of k1 alone.
        sharer->Process(silencePtr, block, out1);
    }
    EXPECT_LT(MaxDifference(y0, DirectFir(x, k0)), kTolerance);
    // The head cut out below is right only if the first stage covers exactly one block, here 64 of
    // the 2048 taps.
    ASSERT_EQ(sharer->GetOwnLength(), block);
    const std::vector<float> head(k1.begin(), k1.begin() + block);
    EXPECT_LT(MaxDifference(y1, DirectFir(x, head)), kTolerance);
}

TEST(PartConvTest, SharingFallsBackWhenTheLayoutsDiffer)
{
    // At block 64 both kernels use an FFT of 128, but 40 taps give an overlap of 104 and 2048 taps
    // one of 128, so the spectra can't be exchanged.
    const std::vector<float> k0 = DSPTest::DecayingKernel(40, 83), k1 = DSPTest::DecayingKernel(2048, 84);
    auto keeper = Make(1, 64, {k0});
    auto sharer = Make(1, 64, {k1});
    keeper->SetKeepInputSpectra(true);
    sharer->SetSharedInput(keeper.get());
    const std::vector<float> x = Noise(4000, 85);
    // The keeper has finished the whole signal before the sharer starts, so its spectra are stale
    // by then and a match is possible only from the sharer's own input.
    Convolve(*keeper, x, 64);
    EXPECT_LT(MaxDifference(Convolve(*sharer, x, 64), DirectFir(x, k1)), kTolerance);
}

// A copy taken at any point of the deepest stage's period continues exactly as the
// original does, pending spread work included.
TEST(PartConvTest, CopyContinuesFromTheSameState)
{
    const std::vector<float> kernel = DSPTest::DecayingKernel(4096, 90);
    const std::vector<float> x = Noise(8000, 91);
    // With a period of 64 blocks these splits fall one block before its end, right on it, and 36
    // blocks into the second period.
    for (size_t split : {size_t(16 * 63), size_t(16 * 64), size_t(16 * 100)}) {
        SCOPED_TRACE(split);
        auto conv = Make(1, 16, {kernel});
        Convolve(*conv, std::vector<float>(x.begin(), x.begin() + long(split)), 16);
        PartConv copy(*conv);
        PartConv assigned;
        assigned = *conv;
        const std::vector<float> rest(x.begin() + long(split), x.end());
        // The original runs on first, so a buffer shared with either copy would be disturbed
        // before that copy is checked.
        const std::vector<float> a = Convolve(*conv, rest, 16);
        EXPECT_EQ(MaxDifference(Convolve(copy, rest, 16), a), 0.0);
        EXPECT_EQ(MaxDifference(Convolve(assigned, rest, 16), a), 0.0);
        const std::vector<double> reference = DirectFir(x, kernel);
        EXPECT_LT(MaxDifference(a, std::vector<double>(reference.begin() + long(split), reference.end())), kTolerance);
    }
}

} // namespace
