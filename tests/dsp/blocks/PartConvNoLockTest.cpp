/*
 * Checks a partitioned FFT convolver against direct time-domain convolution. After construction
 * SetKernel loads one impulse response per output, and Process or ProcessBlock then run audio
 * through in chunks of arbitrary length while the convolver keeps the input history and partial
 * results between calls. Further tests cover channel routing, in-place use, kernel swaps, copying
 * and pools supplied by a host. Most feed noise in pieces and compare the joined output with the
 * reference.
 */
#include "dsp/blocks/PartConvNoLock.h"

#include "dsp/blocks/SignalTestSupport.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DSP::PartConvNoLock;
using DSPTest::DirectFir;
using DSPTest::MaxDifference;
using DSPTest::Noise;

constexpr double kTolerance = 1e-5;

// Runs one channel through the convolver in chunks that cycle through the pattern.
std::vector<float> Convolve(PartConvNoLock& conv, const std::vector<float>& x, const std::vector<int>& chunks)
{
    // The fill value lies far outside the expected output, so a frame the convolver fails to write
    // shows up as a large difference.
    std::vector<float> y(x.size(), -99.0f);
    size_t done = 0;
    for (size_t c = 0; done < x.size(); ++c) {
        const size_t n = std::min(x.size() - done, size_t(chunks[c % chunks.size()]));
        const float* in[1] = {x.data() + done};
        float* out[1] = {y.data() + done};
        conv.Process(int(n), in, out);
        done += n;
    }
    return y;
}

TEST(PartConvNoLockTest, FreshConvolverPassesItsInputThrough)
{
    // No kernel is set here: until SetKernel is called the convolver has to act as a unit impulse
    // without delay.
    PartConvNoLock conv(1000, 1, 1, 6, 6);
    const std::vector<float> x = Noise(700, 1);
    EXPECT_LT(MaxDifference(Convolve(conv, x, {1, 7, 64, 100, 3}), x), 1e-6);
}

// The partition length is B = 2^order and the count is K / B rounded up: 1000 taps at order 6 need
// 16 partitions of 64. At order 0 each tap is its own partition, so 3 taps give 3.
struct ConvCase {
    int taps;
    int order;
    std::vector<int> chunks;
    int partitions;
};

class PartConvNoLockAgainstDirect : public ::testing::TestWithParam<ConvCase> {};

TEST_P(PartConvNoLockAgainstDirect, MatchesADirectFir)
{
    const ConvCase c = GetParam();
    PartConvNoLock conv(c.taps, 1, 1, c.order, c.order);
    const std::vector<float> kernel = DSPTest::DecayingKernel(static_cast<size_t>(c.taps), 3);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(c.taps, kernels, false, false);
    EXPECT_EQ(conv.GetPartitionCount(), c.partitions);

    // More than three times the kernel length, so the output also covers the stretch where the
    // whole kernel overlaps the signal.
    const std::vector<float> x = Noise(static_cast<size_t>(3 * c.taps + 900), 4);
    EXPECT_LT(MaxDifference(Convolve(conv, x, c.chunks), DirectFir(x, kernel)), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartConvNoLockAgainstDirect,
                         ::testing::Values(ConvCase {64, 6, {64}, 1},            // K = B: the head alone
                                           ConvCase {65, 6, {64}, 2},            // K = B + 1: one tail partition
                                           ConvCase {1000, 6, {64}, 16},         // whole blocks
                                           ConvCase {1000, 6, {1}, 16},          // a frame at a time
                                           ConvCase {1000, 6, {37, 5, 200}, 16}, // chunks across partition boundaries
                                           ConvCase {2048, 9, {512}, 4}, ConvCase {3, 0, {1, 2}, 3}));

TEST(PartConvNoLockTest, ImpulseGivesTheKernelFromTheFirstFrame)
{
    const int taps = 300;
    PartConvNoLock conv(taps, 1, 1, 5, 5);
    const std::vector<float> kernel = Noise(taps, 8);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(taps, kernels, false, false);
    // The signal is 100 frames longer than the kernel, so the second check can confirm that
    // nothing is left ringing after the last tap.
    std::vector<float> x(400, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = Convolve(conv, x, {32});
    EXPECT_LT(MaxDifference(y, kernel), kTolerance);
    EXPECT_LT(MaxDifference(y, std::vector<float>(400, 0.0f), taps), kTolerance);
}

// Each of two channels meets each of two kernels; ProcessBlock adds to what is there.
TEST(PartConvNoLockTest, EveryChannelMeetsEveryKernel)
{
    const int taps = 500, frames = 1500;
    PartConvNoLock conv(taps, 2, 2, 6, 6);
    const std::vector<float> k0 = DSPTest::DecayingKernel(taps, 10), k1 = DSPTest::DecayingKernel(taps, 11);
    const float* kernels[2] = {k0.data(), k1.data()};
    conv.SetKernel(taps, kernels, false, false);
    const std::vector<float> x0 = Noise(frames, 12), x1 = Noise(frames, 13);
    // The 0.5 already in the buffers makes adding distinguishable from overwriting; the expected
    // signals are raised by the same amount. Entry 2 * output + channel belongs to one pair, so
    // y[2] is channel 0 through kernel 1.
    std::vector<std::vector<float>> y(4, std::vector<float>(frames, 0.5f)); // [output][channel]
    // The length must be a multiple of the block, as no shorter last block is handled. Blocks of
    // 100 also straddle the partitions of 64.
    for (int done = 0; done < frames; done += 100) {
        const float* in[2] = {x0.data() + done, x1.data() + done};
        float* out0[2] = {y[0].data() + done, y[1].data() + done};
        float* out1[2] = {y[2].data() + done, y[3].data() + done};
        float* const* outs[2] = {out0, out1};
        conv.ProcessBlock(100, in, outs, true);
    }
    auto plusHalf = [](std::vector<double> v) {
        for (double& s : v)
            s += 0.5;
        return v;
    };
    EXPECT_LT(MaxDifference(y[0], plusHalf(DirectFir(x0, k0))), kTolerance);
    EXPECT_LT(MaxDifference(y[1], plusHalf(DirectFir(x1, k0))), kTolerance);
    EXPECT_LT(MaxDifference(y[2], plusHalf(DirectFir(x0, k1))), kTolerance);
    EXPECT_LT(MaxDifference(y[3], plusHalf(DirectFir(x1, k1))), kTolerance);
}

// Process hands over one output array: a convolver of two outputs writes output 0
// there and keeps output 1's state running, so ProcessBlock later continues it.
TEST(PartConvNoLockTest, ProcessWritesOutputZeroOnly)
{
    const int taps = 300, frames = 1200;
    PartConvNoLock conv(taps, 1, 2, 6, 6);
    const std::vector<float> k0 = DSPTest::DecayingKernel(taps, 14), k1 = DSPTest::DecayingKernel(taps, 15);
    const float* kernels[2] = {k0.data(), k1.data()};
    conv.SetKernel(taps, kernels, false, false);
    const std::vector<float> x = Noise(frames, 16);
    std::vector<float> y0(frames), y1(frames, 0.0f);
    // Has to be a multiple of 70, and the remaining 500 frames a multiple of 100, so that both
    // loops end exactly on their limits.
    const int split = 700;
    for (int done = 0; done < split; done += 70) {
        const float* in[1] = {x.data() + done};
        float* out[1] = {y0.data() + done};
        conv.Process(70, in, out);
    }
    for (int done = split; done < frames; done += 100) {
        const float* in[1] = {x.data() + done};
        float* out0[1] = {y0.data() + done};
        float* out1[1] = {y1.data() + done};
        float* const* outs[2] = {out0, out1};
        // With false the output is overwritten. Output 1 appears here for the first time, yet it
        // must already contain the echoes of the 700 frames that went through Process.
        conv.ProcessBlock(100, in, outs, false);
    }
    EXPECT_LT(MaxDifference(y0, DirectFir(x, k0)), kTolerance);
    // y1 still holds zeros before the split, so the comparison starts there.
    EXPECT_LT(MaxDifference(y1, DirectFir(x, k1), split), kTolerance);
}

TEST(PartConvNoLockTest, InPlaceProcessing)
{
    const int taps = 700;
    PartConvNoLock conv(taps, 1, 1, 6, 6);
    const std::vector<float> kernel = DSPTest::DecayingKernel(taps, 20);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(taps, kernels, false, false);
    const std::vector<float> x = Noise(2000, 21);
    std::vector<float> y = x;
    for (int done = 0; done < 2000; done += 50) {
        // Input and output are the same array, so a frame must be read before its result replaces
        // it. The reference is computed from x, which stays unchanged.
        float* io[1] = {y.data() + done};
        conv.Process(50, io, io);
    }
    EXPECT_LT(MaxDifference(y, DirectFir(x, kernel)), kTolerance);
}

// Swapping in a kernel of the same length keeps the state; a new length, or keepState
// false, starts from silence.
TEST(PartConvNoLockTest, KernelSwapKeepsOrClearsTheState)
{
    const int taps = 400;
    const std::vector<float> kernel = DSPTest::DecayingKernel(taps, 30);
    const float* kernels[1] = {kernel.data()};
    const std::vector<float> x = Noise(1200, 31);
    const std::vector<double> reference = DirectFir(x, kernel);
    const std::vector<float> silence(600, 0.0f);
    const std::vector<float> tail(x.begin() + 600, x.end());
    // What a cleared convolver gives for the second half. `reference` from frame 600 on differs
    // from it by the echoes of the first half.
    const std::vector<double> freshTail = DirectFir(tail, kernel);

    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        PartConvNoLock conv(taps, 1, 1, 6, 6);
        conv.SetKernel(taps, kernels, false, false);
        // 600 frames in chunks of 64 end with one of 24, so the swap happens in the middle of a
        // partition and a kept state has to include the partly filled block.
        std::vector<float> y = Convolve(conv, std::vector<float>(x.begin(), x.begin() + 600), {64});
        if (mode == 0) {
            conv.SetKernel(taps, kernels, true, false);
        } else if (mode == 1) {
            conv.SetKernel(taps, kernels, false, false);
        } else {
            std::vector<float> longer = kernel;
            // The extra zero tap leaves the response as it was, so only the clearing can change
            // the output. Both 400 and 401 taps need 7 partitions of 64, so the partition count
            // alone does not reveal the new length.
            longer.push_back(0.0f);
            const float* longKernels[1] = {longer.data()};
            conv.SetKernel(taps + 1, longKernels, true, false);
        }
        const std::vector<float> rest = Convolve(conv, tail, {64});
        if (mode == 0)
            EXPECT_LT(MaxDifference(rest, std::vector<double>(reference.begin() + 600, reference.end())), kTolerance);
        else
            EXPECT_LT(MaxDifference(rest, freshTail), kTolerance);
    }
}

TEST(PartConvNoLockTest, CopyContinuesFromTheSameState)
{
    const int taps = 900;
    PartConvNoLock conv(taps, 1, 1, 6, 6);
    const std::vector<float> kernel = DSPTest::DecayingKernel(taps, 40);
    const float* kernels[1] = {kernel.data()};
    conv.SetKernel(taps, kernels, false, false);
    const std::vector<float> x = Noise(3000, 41);
    // 1000 is not a multiple of 64, so the copies are taken with 40 frames waiting in an
    // unfinished partition.
    Convolve(conv, std::vector<float>(x.begin(), x.begin() + 1000), {37});

    PartConvNoLock copy(conv);
    // Starts with other sizes on purpose: assignment has to replace the layout as well as the
    // contents.
    PartConvNoLock assigned(10, 1, 1, 3, 3);
    assigned = conv;
    const std::vector<float> rest(x.begin() + 1000, x.end());
    // The original runs on before either copy is used. If a copy shared buffers with it, that copy
    // would continue from a later state and differ.
    const std::vector<float> a = Convolve(conv, rest, {37});
    EXPECT_EQ(MaxDifference(Convolve(copy, rest, {37}), a), 0.0);
    EXPECT_EQ(MaxDifference(Convolve(assigned, rest, {37}), a), 0.0);
    const std::vector<double> reference = DirectFir(x, kernel);
    EXPECT_LT(MaxDifference(a, std::vector<double>(reference.begin() + 1000, reference.end())), kTolerance);
}

// With a host, scratch comes from its memory pool (given back after every call) and,
// when allowed, the set-ups from its FFT pool.
TEST(PartConvNoLockTest, HostPools)
{
    // Declared outside the loop so that it outlives each convolver that holds a pointer to it.
    DSP::ReferenceElementHost host;
    for (bool useHost : {false, true}) {
        SCOPED_TRACE(useHost);
        const int taps = 600;
        PartConvNoLock conv(taps, 1, 1, 6, 6, &host, &host, useHost);
        const std::vector<float> kernel = DSPTest::DecayingKernel(taps, 50);
        const float* kernels[1] = {kernel.data()};
        conv.SetKernel(taps, kernels, false, useHost);
        const std::vector<float> x = Noise(1500, 51);
        EXPECT_LT(MaxDifference(Convolve(conv, x, {64, 13}), DirectFir(x, kernel)), kTolerance);
        // The convolver is still alive here, so the count of 0 shows that scratch is returned
        // after the calls and not just on destruction.
        EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
    }
}

} // namespace
