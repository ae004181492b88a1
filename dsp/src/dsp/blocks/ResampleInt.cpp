#include "dsp/blocks/ResampleInt.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace IPP {

namespace {

typedef double Pair __attribute__((vector_size(16)));

inline Pair LoadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(float* to, Pair v)
{
    to[0] = float(v[0]);
    to[1] = float(v[1]);
}

// Outputs of G consecutive iterations, V pairs of phases each: every accumulator adds
// tap k x input (it - k) for k = 0, 1, ... in turn, as the scalar loop does, so the
// sums are the same to the bit (each product of two floats is exact in double).
template <int V, int G>
[[gnu::always_inline]] inline void RaisedRun(const double* __restrict taps, const double* __restrict newest, int delays,
                                             float* __restrict out, int up)
{
    Pair acc[G][V] = {};
    for (int k = 0; k < delays; ++k) {
        const double* t = taps + size_t(k) * 2 * V;
        Pair h[V];
        for (int v = 0; v < V; ++v)
            h[v] = LoadPair(t + 2 * v);
        for (int g = 0; g < G; ++g) {
            const double x = newest[g - k];
            const Pair xx = {x, x};
            for (int v = 0; v < V; ++v)
                acc[g][v] += h[v] * xx;
        }
    }
    for (int g = 0; g < G; ++g) {
        float* o = out + g * up;
        for (int v = 0; v < V; ++v) {
            if (2 * v + 1 < up)
                StorePair(o + 2 * v, acc[g][v]);
            else
                o[2 * v] = float(acc[g][v][0]);
        }
    }
}

template <int V, int G>
void RaisedAll(const double* taps, const double* x, int delays, float* output, int up, int iterations)
{
    int it = 0;
    for (; it + G <= iterations; it += G)
        RaisedRun<V, G>(taps, x + it, delays, output + it * up, up);
    for (; it < iterations; ++it)
        RaisedRun<V, 1>(taps, x + it, delays, output + it * up, up);
}

} // namespace

MRFImpl::MRFImpl(int upFactor, int downFactor, const float* taps, int tapCount, int maxInput)
    : up_(std::max(1, upFactor)), down_(std::max(1, downFactor)), tapCount_(std::max(1, tapCount)),
      delayLength_((tapCount_ + up_ - 1) / up_), taps_(taps, taps + tapCount_)
{
    line_.assign(size_t(delayLength_ - 1 + std::max(maxInput, down_)), 0.0f);
    if (down_ == 1 && up_ > 1) {
        phasesPadded_ = (up_ + 1) / 2 * 2;
        raisedTaps_.assign(size_t(delayLength_) * size_t(phasesPadded_), 0.0);
        for (int j = 0; j < tapCount_; ++j)
            raisedTaps_[size_t(j / up_) * size_t(phasesPadded_) + size_t(j % up_)] = double(taps_[size_t(j)]);
        wide_.assign(line_.size(), 0.0);
    }
}

MRFImpl::~MRFImpl() = default;

void MRFImpl::Reset()
{
    std::fill(line_.begin(), line_.end(), 0.0f);
}

void MRFImpl::GetDelayLine(float* values) const
{
    std::copy_n(line_.begin(), delayLength_ - 1, values);
    values[delayLength_ - 1] = 0.0f;
}

void MRFImpl::CopyStateFrom(const MRFImpl& other)
{
    std::copy_n(other.line_.begin(), std::min(line_.size(), other.line_.size()), line_.begin());
}

void MRFImpl::SetDelayLine(const float* values)
{
    std::copy_n(values, delayLength_ - 1, line_.begin());
}

void MRFImpl::Filter(const float* input, float* output, int iterations)
{
    const int history = delayLength_ - 1;
    const int count = std::min(iterations * down_, int(line_.size()) - history);
    iterations = count / down_;
    float* x = line_.data() + history;
    std::copy_n(input, iterations * down_, x);
    if (phasesPadded_ > 0) {
        FilterRaised(output, iterations);
    } else {
        // Output q of an iteration sits at q x down in the raised signal: input sample
        // floor(q down / up) of the iteration, tap phase (q down) mod up.
        for (int it = 0; it < iterations; ++it) {
            const float* base = x + it * down_;
            for (int q = 0; q < up_; ++q) {
                const int m = q * down_;
                const float* newest = base + m / up_;
                double sum = 0.0;
                int k = 0;
                for (int j = m % up_; j < tapCount_; j += up_, ++k)
                    sum += double(taps_[size_t(j)]) * double(newest[-k]);
                output[it * up_ + q] = float(sum);
            }
        }
    }
    std::copy(x + iterations * down_ - history, x + iterations * down_, line_.begin());
}

// Down 1: output q of an iteration is phase q of the taps over the inputs up to it.
void MRFImpl::FilterRaised(float* output, int iterations)
{
    const int history = delayLength_ - 1;
    const int used = history + iterations;
    for (int i = 0; i < used; ++i)
        wide_[size_t(i)] = double(line_[size_t(i)]);
    const double* x = wide_.data() + history;
    const double* taps = raisedTaps_.data();
    switch (phasesPadded_) {
    case 2:
        RaisedAll<1, 8>(taps, x, delayLength_, output, up_, iterations);
        break;
    case 4:
        RaisedAll<2, 4>(taps, x, delayLength_, output, up_, iterations);
        break;
    case 6:
        RaisedAll<3, 3>(taps, x, delayLength_, output, up_, iterations);
        break;
    case 8:
        RaisedAll<4, 2>(taps, x, delayLength_, output, up_, iterations);
        break;
    default:
        for (int it = 0; it < iterations; ++it)
            for (int q = 0; q < up_; ++q) {
                double sum = 0.0;
                for (int k = 0; k < delayLength_; ++k)
                    sum += taps[size_t(k) * size_t(phasesPadded_) + size_t(q)] * x[it - k];
                output[it * up_ + q] = float(sum);
            }
        break;
    }
}

} // namespace IPP

namespace DSP {

ResampleInt::ResampleInt() = default;
ResampleInt::~ResampleInt() = default;

ResampleInt& ResampleInt::operator=(const ResampleInt& other)
{
    if (this == &other)
        return *this;
    if (other.channelCount_ != channelCount_ || other.blockSize_ != blockSize_) {
        channelCount_ = other.channelCount_;
        blockSize_ = other.blockSize_;
        callerValue_ = other.callerValue_;
        Rebuild();
    }
    ResetAll();
    if (other.upFactor_ != upFactor_ || other.downFactor_ != downFactor_ || other.tapCount_ != tapCount_ ||
        other.beta_ != beta_)
        SetRatio(other.upFactor_, other.downFactor_, other.tapCount_, other.beta_);
    for (size_t i = 0; i < filters_.size() && i < other.filters_.size(); ++i) {
        scratch_.resize(size_t(other.filters_[i]->GetDelayLineLength()));
        other.filters_[i]->GetDelayLine(scratch_.data());
        filters_[i]->SetDelayLine(scratch_.data());
    }
    return *this;
}

void ResampleInt::CopyStateFrom(const ResampleInt& other)
{
    if (this == &other)
        return;
    for (size_t i = 0; i < filters_.size() && i < other.filters_.size(); ++i)
        if (filters_[i] && other.filters_[i])
            filters_[i]->CopyStateFrom(*other.filters_[i]);
}

void ResampleInt::SetChannels(int channelCount, int blockSize, int callerValue)
{
    if (channelCount != channelCount_ || blockSize != blockSize_) {
        channelCount_ = std::max(0, channelCount);
        blockSize_ = std::max(0, blockSize);
        callerValue_ = callerValue;
        Rebuild();
    }
    ResetAll();
}

void ResampleInt::SetRatio(int upFactor, int downFactor, int tapCount, float beta)
{
    upFactor = std::max(1, upFactor);
    downFactor = std::max(1, downFactor);
    tapCount = std::max(2, tapCount);
    if (!taps_.empty() && upFactor == upFactor_ && downFactor == downFactor_ && tapCount == tapCount_ && beta == beta_)
        return;
    upFactor_ = upFactor;
    downFactor_ = downFactor;
    tapCount_ = tapCount;
    beta_ = beta;

    const int n = tapCount - 1;
    const double centre = (n - 1) / 2.0;
    const double step = std::numbers::pi / double(std::max(upFactor, downFactor));
    std::vector<double> designed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = (i - centre) * step;
        designed[size_t(i)] = x == 0.0 ? 1.0 : std::sin(x) / x;
    }
    ApplyKaiserWindowDouble(designed.data(), n, beta, KaiserNormalization::None);
    double sum = 0.0;
    for (double t : designed)
        sum += t;
    const double scale = sum != 0.0 ? upFactor / sum : 1.0;
    taps_.assign(size_t(tapCount), 0.0f);
    for (int i = 0; i < n; ++i)
        taps_[size_t(i)] = float(designed[size_t(i)] * scale);
    Rebuild();
}

void ResampleInt::Rebuild()
{
    if (taps_.empty())
        return;
    filters_.clear();
    const int maxInput = std::max(blockSize_, downFactor_);
    for (int c = 0; c < channelCount_; ++c)
        filters_.push_back(std::make_unique<IPP::MRFImpl>(upFactor_, downFactor_, taps_.data(), tapCount_, maxInput));
    if (!filters_.empty())
        scratch_.reserve(size_t(filters_.front()->GetDelayLineLength()));
    delay_ = tapCount_ / 2 - 1;
}

void ResampleInt::ResetAll()
{
    for (auto& f : filters_)
        f->Reset();
}

void ResampleInt::Process(float* const* source, int frames, float* const* destination, int sourceOffset)
{
    if (filters_.empty() || frames <= 0)
        return;
    const int iterations = upFactor_ < 2 ? frames / downFactor_ : frames;
    // Longer calls go through in pieces the delay lines hold. In place with up > down
    // the output would overrun input not yet read, so such a call is cut to one piece.
    const int piece = std::max(1, std::max(blockSize_, downFactor_) / downFactor_);
    const bool inPlace = destination == nullptr;
    const int total = inPlace && upFactor_ > downFactor_ ? std::min(iterations, piece) : iterations;
    for (size_t c = 0; c < filters_.size(); ++c) {
        const float* in = source[c] + sourceOffset;
        float* out = inPlace ? source[c] : destination[c];
        for (int done = 0; done < total; done += piece) {
            const int n = std::min(piece, total - done);
            filters_[c]->Filter(in + done * downFactor_, out + done * upFactor_, n);
        }
    }
}

} // namespace DSP
