/*
 * Converts sample rates by the reduced ratio L/M with a polyphase filter. Configure designs one
 * long prototype, slices it into rows of taps_ coefficients, and works out the start phase,
 * latency and per-call frame counts; it ends in Reset, so a change of format or filter clears the
 * stream. Each call then appends input to the history, lets Produce take one dot product per
 * channel and output frame, and drops the frames consumed. position_ and phase_ carry the exact
 * place in the stream between calls, and callIndex_ walks the table of frame counts. The identity
 * case copies input to output.
 */
#include "standalone/resampler/KvResamplerImpl.h"

#include "standalone/resampler/PrototypeDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>

namespace KvResampler {

namespace {

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division rounds towards zero; this rounds down, so -7 / 4 gives -2 instead of -1.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t PositiveMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

double RoundAway(double x)
{
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

using Lanes = double __attribute__((vector_size(32)));

// Lanes are filled with memcpy in place: a function passing them by value would
// change its calling convention between the AVX2 clone and the default one.
#define VESK_LOAD(name, pointer)                                                                                       \
    Lanes name;                                                                                                        \
    std::memcpy(&name, (pointer), sizeof name)

// Dot products of n coefficients (n a multiple of 4) with one or two channels, in
// four lanes; fused multiply-adds on processors with AVX2 and FMA. Eight taps a pass
// in independent sums keep the adds from waiting on one another.
__attribute__((target_clones("arch=x86-64-v3", "default"))) double Dot(const double* x, const double* c, uint32_t n)
{
    Lanes a = {0.0, 0.0, 0.0, 0.0};
    Lanes b = {0.0, 0.0, 0.0, 0.0};
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        VESK_LOAD(x0, x + k);
        VESK_LOAD(c0, c + k);
        VESK_LOAD(x1, x + k + 4);
        VESK_LOAD(c1, c + k + 4);
        a += x0 * c0;
        b += x1 * c1;
    }
    for (; k < n; k += 4) {
        VESK_LOAD(x0, x + k);
        VESK_LOAD(c0, c + k);
        a += x0 * c0;
    }
    a += b;
    return (a[0] + a[1]) + (a[2] + a[3]);
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) void
DotPair(const double* x0, const double* x1, const double* c, uint32_t n, double& out0, double& out1)
{
    Lanes a0 = {0.0, 0.0, 0.0, 0.0}, b0 = a0, a1 = a0, b1 = a0;
    uint32_t k = 0;
    // Both channels share each coefficient load, which is the gain over two calls of Dot.
    for (; k + 8 <= n; k += 8) {
        VESK_LOAD(c0, c + k);
        VESK_LOAD(c1, c + k + 4);
        VESK_LOAD(p0, x0 + k);
        VESK_LOAD(q0, x0 + k + 4);
        VESK_LOAD(p1, x1 + k);
        VESK_LOAD(q1, x1 + k + 4);
        a0 += p0 * c0;
        b0 += q0 * c1;
        a1 += p1 * c0;
        b1 += q1 * c1;
    }
    for (; k < n; k += 4) {
        VESK_LOAD(c0, c + k);
        VESK_LOAD(p0, x0 + k);
        VESK_LOAD(p1, x1 + k);
        a0 += p0 * c0;
        a1 += p1 * c0;
    }
    a0 += b0;
    a1 += b1;
    out0 = (a0[0] + a0[1]) + (a0[2] + a0[3]);
    out1 = (a1[0] + a1[1]) + (a1[2] + a1[3]);
}

using FloatLanes = float __attribute__((vector_size(32)));

#define VESK_LOAD_FLOAT(name, pointer)                                                                                 \
    FloatLanes name;                                                                                                   \
    std::memcpy(&name, (pointer), sizeof name)

// The float interface's sums: eight lanes, half the loads of the double ones, and
// still some 30 dB of headroom over the 120 dB the converter is held to.
__attribute__((target_clones("arch=x86-64-v3", "default"))) float DotFloat(const float* x, const float* c, uint32_t n)
{
    FloatLanes a = {};
    FloatLanes b = {};
    uint32_t k = 0;
    for (; k + 16 <= n; k += 16) {
        VESK_LOAD_FLOAT(x0, x + k);
        VESK_LOAD_FLOAT(c0, c + k);
        VESK_LOAD_FLOAT(x1, x + k + 8);
        VESK_LOAD_FLOAT(c1, c + k + 8);
        a += x0 * c0;
        b += x1 * c1;
    }
    for (; k + 8 <= n; k += 8) {
        VESK_LOAD_FLOAT(x0, x + k);
        VESK_LOAD_FLOAT(c0, c + k);
        a += x0 * c0;
    }
    // 124 taps run as 7 passes of 16, one of 8 and these last 4 in scalar code.
    float tail = 0.0f;
    for (; k < n; ++k)
        tail += x[k] * c[k];
    a += b;
    return ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7])) + tail;
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) void
DotPairFloat(const float* x0, const float* x1, const float* c, uint32_t n, float& out0, float& out1)
{
    FloatLanes a0 = {}, b0 = {}, a1 = {}, b1 = {};
    uint32_t k = 0;
    for (; k + 16 <= n; k += 16) {
        VESK_LOAD_FLOAT(c0, c + k);
        VESK_LOAD_FLOAT(c1, c + k + 8);
        VESK_LOAD_FLOAT(p0, x0 + k);
        VESK_LOAD_FLOAT(q0, x0 + k + 8);
        VESK_LOAD_FLOAT(p1, x1 + k);
        VESK_LOAD_FLOAT(q1, x1 + k + 8);
        a0 += p0 * c0;
        b0 += q0 * c1;
        a1 += p1 * c0;
        b1 += q1 * c1;
    }
    for (; k + 8 <= n; k += 8) {
        VESK_LOAD_FLOAT(c0, c + k);
        VESK_LOAD_FLOAT(p0, x0 + k);
        VESK_LOAD_FLOAT(p1, x1 + k);
        a0 += p0 * c0;
        a1 += p1 * c0;
    }
    float tail0 = 0.0f, tail1 = 0.0f;
    for (; k < n; ++k) {
        tail0 += x0[k] * c[k];
        tail1 += x1[k] * c[k];
    }
    a0 += b0;
    a1 += b1;
    out0 = ((a0[0] + a0[1]) + (a0[2] + a0[3])) + ((a0[4] + a0[5]) + (a0[6] + a0[7])) + tail0;
    out1 = ((a1[0] + a1[1]) + (a1[2] + a1[3])) + ((a1[4] + a1[5]) + (a1[6] + a1[7])) + tail1;
}

#undef VESK_LOAD_FLOAT
#undef VESK_LOAD

} // namespace

KvResamplerImpl::KvResamplerImpl(unsigned inputRate, unsigned outputRate, unsigned channels, BufferingMode mode,
                                 unsigned blockSize, const FilterParams& params)
    : inputRate_(inputRate), outputRate_(outputRate), channels_(channels), params_(params),
      fixedInput_(mode == FixedInput), blockSize_(blockSize)
{
    Configure(params);
}

void KvResamplerImpl::SetFormat(unsigned inputRate, unsigned outputRate, unsigned channels, bool fixedInput,
                                unsigned blockSize)
{
    inputRate_ = inputRate;
    outputRate_ = outputRate;
    channels_ = channels;
    fixedInput_ = fixedInput;
    blockSize_ = blockSize;
    // Keeps the filter parameters last given to Configure or the constructor; the whole filter is
    // rebuilt and the history cleared.
    Configure(params_);
}

void KvResamplerImpl::Configure(const FilterParams& params)
{
    params_ = params;
    // 44100 to 48000 Hz has g = 300, so L = 160 and M = 147. Both rates must be nonzero, as the
    // sums below divide by L and M.
    const uint32_t g = std::gcd(inputRate_, outputRate_);
    l_ = outputRate_ / g;
    m_ = inputRate_ / g;

    uint32_t f = 4;
    if (!IsIdentity()) {
        // When the output rate is lower, the filter is stretched by M/L. With HalfLength 60, 48000
        // to 44100 Hz gives 2 * 65 + 4 = 134 taps, rounded up to 136 because the dot products run
        // in fours.
        const double ratio = std::max(1.0, static_cast<double>(m_) / l_);
        f = 2 * static_cast<uint32_t>(std::floor(params.HalfLength * ratio + 0.5)) + 4;
    }
    taps_ = (f + 3) / 4 * 4;

    phases_ = l_;
    float growth = 1.0f;
    if (params.PhaseFactor > 0.0f && params.PhaseFactor < 1.0f) {
        const float tl = static_cast<float>(taps_) * static_cast<float>(l_);
        growth = std::rint((2.0f * std::sqrt(params.PhaseFactor) + 2.0f) * tl) / tl;
    }
    // Too large a table is cut to fewer phases than L. 44100 to 44101 Hz with 124 taps would need
    // 5468524 coefficients; under a limit of 500000 it gets 4033 phases, and Produce picks the
    // nearest row.
    if (static_cast<double>(taps_) * l_ * growth > params.MaxTableSize)
        phases_ = std::max<uint32_t>(
            1, static_cast<uint32_t>(std::lround((params.MaxTableSize + taps_ * growth - 1.0) / (taps_ * growth))));

    if (IsIdentity()) {
        phases_ = 1;
        prototype_.assign(taps_, 0.0);
        prototype_.back() = 1.0;
    } else {
        const int n = static_cast<int>(phases_ * f);
        const int k = static_cast<int>(phases_);
        const int r = static_cast<int>(std::lround(static_cast<double>(m_) * phases_ / l_));
        prototype_ = Design::WindowedSinc(n, k, r, params.Bandwidth, params.StopbandAttenuation);
        // Zeros fill the rows where f was rounded up to taps_.
        prototype_.resize(static_cast<std::size_t>(phases_) * taps_, 0.0);
        if (params.PhaseFactor < 1.0f)
            Design::PhaseStep(prototype_, n, k, r, params.Bandwidth, params.PhaseFactor, static_cast<int>(4 * phases_));
        // The sum becomes k, the number of rows, so the rows average a sum of 1 and a constant
        // input keeps its level.
        const double sum = std::accumulate(prototype_.begin(), prototype_.end(), 0.0);
        for (double& c : prototype_)
            c *= k / sum;
    }
    // Taken from the real size, since PhaseStep may change the prototype's length.
    taps_ = static_cast<uint32_t>(prototype_.size() / phases_);
    double moment = 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i < prototype_.size(); ++i) {
        moment += static_cast<double>(i) * prototype_[i];
        total += prototype_[i];
    }
    centroid_ = total != 0.0 ? moment / total : 0.0;

    phaseTable_.assign(static_cast<std::size_t>(phases_) * taps_, 0.0);
    // Row j takes every phases_-th coefficient, starting at phases_ - 1 - j: with 4 phases, row 0
    // reads 3, 7, 11 and row 3 reads 0, 4, 8. The coefficients of a row lie side by side, ready
    // for the dot products.
    for (uint32_t j = 0; j < phases_; ++j)
        for (uint32_t c = 0; c < taps_; ++c)
            phaseTable_[j * taps_ + c] = prototype_[(phases_ - 1 - j) + static_cast<std::size_t>(c) * phases_];
    phaseTableFloat_.assign(phaseTable_.begin(), phaseTable_.end());
    advance_.resize(l_);
    nextPhase_.resize(l_);
    // One output frame moves M steps of 1/L input frame. With L = 160 and M = 147, phase 0
    // advances 0 frames to phase 147, and phase 147 advances 1 to phase 134.
    for (uint32_t j = 0; j < l_; ++j) {
        advance_[j] = (j + m_) / l_;
        nextPhase_[j] = (j + m_) % l_;
    }

    if (IsIdentity()) {
        latency_ = 0.0;
        phase0_ = 0;
        position0_ = 0;
    } else {
        const int64_t L = l_;
        const int64_t M = m_;
        const auto d = static_cast<int64_t>(RoundAway(centroid_));
        const int64_t e = static_cast<int64_t>(taps_) - 1 - FloorDiv(d, L);
        // This comes to taps_ * L - 1 - d. Its quotient by M is the latency in output frames and
        // its remainder the starting offset, so with phases_ equal to L, output frame latency_ is
        // centred on the first input frame. With 124 taps, L = 160, M = 147 and d = 9920, fq =
        // 9919: latency 67, phase 70, position 0.
        const int64_t fq = e * L + (L - 1 - PositiveMod(d, L));
        latency_ = static_cast<double>(FloorDiv(fq, M));
        phase0_ = static_cast<uint32_t>(PositiveMod(PositiveMod(fq, M), L));
        position0_ = static_cast<uint64_t>(
            std::max<int64_t>(0, e - FloorDiv(fq - L * FloorDiv(PositiveMod(fq, M), L), L)));
    }
    approximate_ = phases_ != l_;

    const std::size_t maxCall = GetMaxFramesPerCall();
    // Room for the taps_ - 1 frames carried over, the larger of a call's two counts, and the one
    // zero Append writes past the end.
    const std::size_t capacity = taps_ - 1 + std::max<std::size_t>(maxCall, blockSize_) + 1;
    history_.assign(channels_, std::vector<double>(capacity, 0.0));
    historyFloat_.assign(channels_, std::vector<float>(capacity, 0.0f));
    BuildFrameTable();
    Reset();
}

void KvResamplerImpl::BuildFrameTable()
{
    frameTable_.clear();
    if (IsIdentity())
        return;
    const uint64_t b = blockSize_;
    if (!fixedInput_) {
        // A block of b output frames moves M * b steps. With L = 160, M = 147, b = 64 and phase
        // 70, calls take 59, 59, then 58 frames; after L calls the phase is back at its start.
        uint64_t phase = phase0_;
        for (uint32_t j = 0; j < l_; ++j) {
            frameTable_.push_back(static_cast<uint32_t>((m_ * b + phase) / l_));
            phase = (m_ * b + phase) % l_;
        }
        return;
    }
    // Worked out with the very loop the processing runs, so the two always agree.
    uint64_t available = taps_ - 1;
    uint64_t position = position0_;
    uint32_t phase = phase0_;
    // After M calls the pattern repeats. With L = 160, M = 147, b = 64 and start phase 70, the
    // first call yields 70 frames and later ones 69 or 70.
    for (uint32_t j = 0; j < m_; ++j) {
        available += b;
        uint32_t n = 0;
        while (position + taps_ <= available) {
            position += advance_[phase];
            phase = nextPhase_[phase];
            ++n;
        }
        frameTable_.push_back(n);
        available -= b;
        position -= b;
    }
}

void KvResamplerImpl::Reset()
{
    for (auto& channel : history_)
        std::fill(channel.begin(), channel.end(), 0.0);
    for (auto& channel : historyFloat_)
        std::fill(channel.begin(), channel.end(), 0.0f);
    // taps_ - 1 frames of silence let the first input frame complete a window.
    historyFrames_ = taps_ - 1;
    phase_ = phase0_;
    position_ = position0_;
    callIndex_ = 0;
}

unsigned KvResamplerImpl::GetLatency() const
{
    if (IsIdentity())
        return 0;
    return static_cast<unsigned>(RoundAway(latency_ - 0.001));
}

unsigned KvResamplerImpl::GetMaxFramesPerCall() const
{
    if (IsIdentity())
        return blockSize_;
    const uint64_t b = blockSize_;
    // Output frames with fixed input, input frames with fixed output: a block of 64 at L = 160, M
    // = 147 gives 70 and 59.
    return static_cast<unsigned>(fixedInput_ ? b * l_ / m_ + 1 : b * m_ / l_ + 1);
}

unsigned KvResamplerImpl::GetFramesForCall(unsigned callsAhead) const
{
    if (IsIdentity())
        return blockSize_;
    const uint64_t period = fixedInput_ ? m_ : l_;
    return frameTable_[(uint64_t {callsAhead} + callIndex_) % period];
}

template <typename T> void KvResamplerImpl::Append(const T* const* input, std::size_t frames)
{
    // Both precisions are filled whatever the input type, so Process and ProcessDouble can take
    // turns on one stream.
    for (uint32_t c = 0; c < channels_; ++c) {
        double* h = history_[c].data();
        std::copy(input[c], input[c] + frames, h + historyFrames_);
        h[historyFrames_ + frames] = 0.0;
        float* f = historyFloat_[c].data();
        std::transform(input[c], input[c] + frames, f + historyFrames_, [](T x) { return static_cast<float>(x); });
        f[historyFrames_ + frames] = 0.0f;
    }
    historyFrames_ += frames;
}

void KvResamplerImpl::Drop(std::size_t frames)
{
    for (uint32_t c = 0; c < channels_; ++c) {
        double* h = history_[c].data();
        std::copy(h + frames, h + historyFrames_, h);
        float* f = historyFloat_[c].data();
        std::copy(f + frames, f + historyFrames_, f);
    }
    historyFrames_ -= frames;
}

template <typename T> void KvResamplerImpl::Produce(T* const* output, std::size_t frame)
{
    // With a cut table, this is the nearest row: phase 40000 of 44101 maps to row 3658 of 4033.
    // The last phase would round to 4033, so the clamp keeps it at 4032.
    const uint32_t row = phases_ == l_
                             ? phase_
                             : std::min<uint32_t>(phases_ - 1, static_cast<uint32_t>(std::lround(
                                                                   static_cast<double>(phase_) * phases_ / l_)));
    uint32_t c = 0;
    if constexpr (std::is_same_v<T, float>) {
        const float* coefficients = phaseTableFloat_.data() + static_cast<std::size_t>(row) * taps_;
        for (; c + 2 <= channels_; c += 2)
            DotPairFloat(historyFloat_[c].data() + position_, historyFloat_[c + 1].data() + position_, coefficients,
                         taps_, output[c][frame], output[c + 1][frame]);
        if (c < channels_)
            output[c][frame] = DotFloat(historyFloat_[c].data() + position_, coefficients, taps_);
    } else {
        const double* coefficients = phaseTable_.data() + static_cast<std::size_t>(row) * taps_;
        for (; c + 2 <= channels_; c += 2)
            DotPair(history_[c].data() + position_, history_[c + 1].data() + position_, coefficients, taps_,
                    output[c][frame], output[c + 1][frame]);
        if (c < channels_)
            output[c][frame] = Dot(history_[c].data() + position_, coefficients, taps_);
    }
    // Moves by the exact phase, not the rounded row, so errors of a cut table do not add up.
    position_ += advance_[phase_];
    phase_ = nextPhase_[phase_];
}

template <typename T> void KvResamplerImpl::ProcessBlock(const T* const* input, T* const* output)
{
    if (IsIdentity()) {
        for (uint32_t c = 0; c < channels_; ++c)
            std::copy(input[c], input[c] + blockSize_, output[c]);
        return;
    }
    if (!fixedInput_) {
        // The caller must supply this many frames, as GetFramesForCall(0) announced.
        const uint32_t n = frameTable_[callIndex_];
        Append(input, n);
        for (uint32_t i = 0; i < blockSize_; ++i)
            Produce(output, i);
        Drop(n);
        // The block's advances add up to n, so position_ returns to its value before the call.
        position_ -= n;
        callIndex_ = (callIndex_ + 1) % l_;
        return;
    }
    Append(input, blockSize_);
    const std::size_t limit = GetMaxFramesPerCall();
    // Stops when the window no longer fits, at position_ >= blockSize_, so the subtraction below
    // cannot go negative; the limit bounds the frames written to output.
    for (std::size_t i = 0; i < limit && position_ + taps_ <= historyFrames_; ++i)
        Produce(output, i);
    Drop(blockSize_);
    position_ -= blockSize_;
    callIndex_ = (callIndex_ + 1) % m_;
}

// output needs room for blockSize_ frames, or for GetMaxFramesPerCall() with fixed input.
void KvResamplerImpl::ProcessDouble(const double* const* input, double* const* output)
{
    ProcessBlock(input, output);
}

void KvResamplerImpl::Process(const float* const* input, float* const* output)
{
    ProcessBlock(input, output);
}

} // namespace KvResampler
