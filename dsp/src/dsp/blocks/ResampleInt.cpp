/*
 * Changes a signal's sample rate by a ratio of whole numbers, with an independent filter for each
 * channel. SetRatio designs the taps and SetChannels fixes the channel count and block size;
 * either may come first, since Rebuild does nothing until taps exist and then gives each channel a
 * filter holding its own copy of them. Process cuts a call into pieces that fit a filter's line
 * buffer, and Filter appends each piece behind the kept history before computing outputs. That
 * history carries the signal across calls, and a rebuild discards it.
 */
#include "dsp/blocks/ResampleInt.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace IPP {

MRFImpl::MRFImpl(int upFactor, int downFactor, const float* taps, int tapCount, int maxInput)
    : up_(std::max(1, upFactor)), down_(std::max(1, downFactor)), tapCount_(std::max(1, tapCount)),
      delayLength_((tapCount_ + up_ - 1) / up_), taps_(taps, taps + tapCount_)
{
    const int input = std::max(maxInput, down_);
    // With down 1 each iteration takes one input sample and runs phases 0 to up - 1 in order, the
    // pattern a raise kernel covers. While raise_ is null, the general loop in Filter does the
    // work.
    if (down_ == 1 && up_ > 1)
        raise_ = BestRaiseKernel(up_);
    // Room for several calls after the history, so that the history moves back to the
    // front only once in a while and not after every short call.
    const int room = std::max(4 * input, 2 * (delayLength_ - 1) + input);
    line_.assign(size_t(delayLength_ - 1 + room + (raise_ ? kRaiseReadAhead : 0)), 0.0f);
    if (raise_) {
        raisedTaps_.assign(size_t(delayLength_) * size_t(up_), 0.0f);
        // The index works out to j itself, so this is taps_ padded with zeros to whole rows of
        // up_: 7 taps at up 3 fill 9 slots, the last two 0.
        for (int j = 0; j < tapCount_; ++j)
            raisedTaps_[size_t(j / up_) * size_t(up_) + size_t(j % up_)] = taps_[size_t(j)];
    }
    inputCapacity_ = input;
}

MRFImpl::~MRFImpl() = default;

void MRFImpl::Reset()
{
    std::fill(line_.begin(), line_.end(), 0.0f);
    start_ = 0;
}

void MRFImpl::GetDelayLine(float* values) const
{
    std::copy_n(line_.begin() + start_, delayLength_ - 1, values);
    // Only delayLength_ - 1 past inputs are kept, yet the caller's buffer must hold delayLength_
    // values, because this last one is written too.
    values[delayLength_ - 1] = 0.0f;
}

void MRFImpl::CopyStateFrom(const MRFImpl& other)
{
    const int n = std::min(delayLength_, other.delayLength_) - 1;
    std::copy_n(other.line_.begin() + other.start_, n, line_.begin());
    start_ = 0;
}

void MRFImpl::SetDelayLine(const float* values)
{
    std::copy_n(values, delayLength_ - 1, line_.begin());
    start_ = 0;
}

void MRFImpl::Filter(const float* input, float* output, int iterations)
{
    const int history = delayLength_ - 1;
    // Iterations beyond the capacity are dropped and their outputs left unwritten: with down 3 and
    // capacity 10, 5 iterations become 3.
    const int count = std::min(iterations * down_, inputCapacity_);
    iterations = count / down_;
    const int readAhead = raise_ ? kRaiseReadAhead : 0;
    // By the time this holds, start_ is past twice the history length, so the copied ranges cannot
    // overlap.
    if (start_ + history + iterations * down_ + readAhead > int(line_.size())) {
        std::copy_n(line_.begin() + start_, history, line_.begin());
        start_ = 0;
    }
    float* x = line_.data() + start_ + history;
    // All input of the call is copied before any output is written, which is what lets output
    // start at input.
    std::copy_n(input, iterations * down_, x);
    if (raise_) {
        raise_(raisedTaps_.data(), x, delayLength_, output, iterations);
    } else {
        // Output q of an iteration sits at q x down in the raised signal: input sample
        // floor(q down / up) of the iteration, tap phase (q down) mod up.
        for (int it = 0; it < iterations; ++it) {
            const float* base = x + it * down_;
            for (int q = 0; q < up_; ++q) {
                // For up 3 and down 2, q = 0, 1, 2 gives m = 0, 2, 4, so the newest samples are 0,
                // 0, 1 and the first taps 0, 2, 1. Stepping j by up_ skips the taps that would
                // only meet inserted zeros.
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
    // Advancing past the consumed input turns its newest samples into the next call's history
    // without copying.
    start_ += iterations * down_;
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
    // The check for empty taps matters on a new object, whose default factors could match the
    // request before anything has been designed.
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
    // Each output uses only every up-th tap, so a total of up leaves each phase summing to about 1
    // and keeps the level of a constant input.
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
    // At least downFactor_, so that one whole iteration fits even when the block is smaller.
    const int maxInput = std::max(blockSize_, downFactor_);
    for (int c = 0; c < channelCount_; ++c)
        filters_.push_back(std::make_unique<IPP::MRFImpl>(upFactor_, downFactor_, taps_.data(), tapCount_, maxInput));
    if (!filters_.empty())
        scratch_.reserve(size_t(filters_.front()->GetDelayLineLength()));
    // For an even tap count this is the centre of the designed taps: 64 gives 31, the middle of
    // 63.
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
        // A piece never exceeds a filter's capacity, so Filter drops nothing: block 256 with down
        // 3 gives pieces of 85 iterations, 255 samples.
        for (int done = 0; done < total; done += piece) {
            const int n = std::min(piece, total - done);
            filters_[c]->Filter(in + done * downFactor_, out + done * upFactor_, n);
        }
    }
}

} // namespace DSP
