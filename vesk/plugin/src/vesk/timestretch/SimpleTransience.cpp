#include "vesk/timestretch/SimpleTransience.h"

#include "vesk/timestretch/BinLevels.h"
#include "vesk/timestretch/HopEnergy.h"
#include "vesk/timestretch/StateCopy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

constexpr float kOnsetThreshold = 0.1f;
// Onset values at or below this count as quiet.
constexpr float kQuiet = 1e-3f;

} // namespace

SimpleTransience::~SimpleTransience() = default;

void SimpleTransience::Configure(int channels, double rate, int history)
{
    channels_ = std::max(1, channels);
    analysed_ = mono_ ? 1 : channels_;
    rate_ = rate;
    filterbank_.SetFormat(analysed_, int(rate), 0.0f);
    filterbank_.Configure(0.0025f, 4, -1.0f);
    fftSize_ = filterbank_.GetFFTSize();
    hop_ = filterbank_.GetHopSize();
    bins_ = fftSize_ / 2 + 1;
    tenMsHops_ = std::max(1, int(std::lround(0.01 * rate / hop_)));
    halfLength_ = (2 * tenMsHops_ * 2 / 3) / 2;
    averages_.Configure(analysed_ * bins_, halfLength_, 0.0);
    input_.Configure(analysed_, 0, hop_ + std::max(0, history), 0, true);
    input_.SetFill(0);
    // Room for the spectra of every hop the input buffer holds.
    stride_ = filterbank_.GetAlignedFrameStride();
    const size_t spectraLength = size_t(input_.GetLength() / hop_) * size_t(stride_);
    spectra_.Resize(int(size_t(analysed_) * spectraLength));
    spectraPointers_.resize(size_t(analysed_));
    hopPointers_.resize(size_t(analysed_));
    for (int c = 0; c < analysed_; ++c)
        spectraPointers_[size_t(c)] = spectra_.Data() + size_t(c) * spectraLength;
    levels_.assign(size_t(analysed_) * (size_t(bins_) + 8), 0.0f);
    smoothed_.assign(size_t(bins_), 0.0f);
    ratios_.assign(size_t(bins_), 0.0);
    for (int i = 0; i < 9; ++i)
        kernel_[i] = float((1.0 - std::cos(2.0 * std::numbers::pi * (i + 0.5) / 9.0)) / 9.0);
    history_.assign(size_t(tenMsHops_) * size_t(analysed_) * size_t(bins_), 0.0f);
    slot_ = 0;
    const size_t second = size_t(std::max(1L, std::lround(rate / hop_)));
    onsets_.assign(second, 0.0f);
    onsetIndex_ = 0;
    accepted_.assign(second, Transient {});
    acceptedIndex_ = -1;
    acceptedCount_ = 0;
    spacing_ = std::max(1, int(std::lround(0.04 * rate / hop_)));
    hops_ = 0;
    energyIndex_ = 0;
    riseStart_ = 0;
    // From a peak back past the delay of a step's peak, and two hops before that.
    hopEnergy_.assign(size_t(tenMsHops_ / 2 + halfLength_ + fftSize_ / (2 * hop_) + 4), 0.0);
    lastInputs_.assign(size_t(2 * analysed_), 0.0f);
}

void SimpleTransience::CopyStateFrom(const SimpleTransience& other)
{
    if (this == &other)
        return;
    filterbank_.CopyStateFrom(other.filterbank_);
    // Of the input only the frames short of a hop that wait for the next call; the rest, and
    // the spectra, every Analyze step writes before it reads them.
    const int waiting = std::min(other.input_.GetFill(), input_.GetLength());
    for (int c = 0; c < std::min(input_.GetChannelCount(), other.input_.GetChannelCount()); ++c)
        std::copy_n(other.input_.GetChannel(c), waiting, input_.GetChannel(c));
    input_.SetFill(waiting);
    CopyValues(levels_, other.levels_);
    CopyValues(smoothed_, other.smoothed_);
    CopyValues(history_, other.history_);
    slot_ = other.slot_;
    averages_.CopyStateFrom(other.averages_);
    CopyValues(onsets_, other.onsets_);
    onsetIndex_ = other.onsetIndex_;
    CopyValues(accepted_, other.accepted_);
    acceptedIndex_ = other.acceptedIndex_;
    acceptedCount_ = other.acceptedCount_;
    lastCandidate_ = other.lastCandidate_;
    hops_ = other.hops_;
    energyIndex_ = other.energyIndex_;
    riseStart_ = other.riseStart_;
    CopyValues(hopEnergy_, other.hopEnergy_);
    CopyValues(lastInputs_, other.lastInputs_);
}

void SimpleTransience::Analyze(const float* const* channels, int frames, int offset)
{
    if (analysed_ == 0)
        return;
    const int capacity = input_.GetLength();
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, capacity - input_.GetFill());
        const int fill = input_.GetFill();
        for (int c = 0; c < analysed_; ++c) {
            float* to = input_.GetChannel(c) + fill;
            std::copy_n(channels[c] + offset + done, n, to);
            // Mono: channel 1 joins channel 0.
            if (mono_ && channels_ >= 2)
                for (int i = 0; i < n; ++i)
                    to[i] += channels[1][offset + done + i];
        }
        input_.SetFill(fill + n);
        done += n;

        // The filterbank takes every complete hop at once, then each is scored in turn.
        const int hops = input_.GetFill() / hop_;
        if (hops > 0)
            filterbank_.Analyze(input_.GetChannels(), hops * hop_, spectraPointers_.data(), 0, 0, stride_);
        for (int e = 0; e < hops; ++e) {
            for (int c = 0; c < analysed_; ++c)
                hopPointers_[size_t(c)] = input_.GetChannel(c) + e * hop_;
            ProcessHop(hopPointers_.data(), e);
        }
        const int start = hops * hop_;
        const int left = input_.GetFill() - start;
        for (int c = 0; c < analysed_; ++c)
            std::copy_n(input_.GetChannel(c) + start, left, input_.GetChannel(c));
        input_.SetFill(left);
    }
}

void SimpleTransience::ProcessHop(const float* const* frames, int spectrum)
{
    const size_t at = size_t(spectrum) * size_t(stride_);
    const size_t padded = size_t(bins_) + 8;
    const BinLanes lanes = BestBinLanes();
    // Every channel's levels with four bins reflected at each end; the input's energy while
    // their stores go out, the smoothing across bins after.
    for (int c = 0; c < analysed_; ++c)
        BinMagnitudes(spectraPointers_[size_t(c)] + at, bins_, levels_.data() + size_t(c) * padded + 4, lanes);
    double energy = 0.0;
    for (int c = 0; c < analysed_; ++c)
        energy = AddSecondDifferenceEnergy(frames[c], hop_, lastInputs_[size_t(2 * c)], lastInputs_[size_t(2 * c + 1)],
                                           energy);
    hopEnergy_[size_t(energyIndex_)] = energy;
    energyIndex_ = energyIndex_ + 1 == int(hopEnergy_.size()) ? 0 : energyIndex_ + 1;
    double sum = 0.0;
    for (int c = 0; c < analysed_; ++c) {
        const float largest = SmoothBins(levels_.data() + size_t(c) * padded + 4, bins_, kernel_, smoothed_.data(),
                                         lanes);
        const double floor = std::max(1e-6 * largest, 1e-12);
        float* slot = history_.data() + (size_t(slot_) * size_t(analysed_) + size_t(c)) * size_t(bins_);
        // The averages first, then bin by bin each one's rise over its level 10 ms before
        // and its score, summed in bin order.
        averages_.Push(c * bins_, bins_, smoothed_.data(), ratios_.data());
        sum = AddRiseScores(ratios_.data(), slot, bins_, floor, sum, lanes);
    }
    slot_ = slot_ + 1 == tenMsHops_ ? 0 : slot_ + 1;
    onsetIndex_ = onsetIndex_ + 1 == int(onsets_.size()) ? 0 : onsetIndex_ + 1;
    const float onset = float(std::sqrt(sum / (double(bins_) * analysed_)));
    if (onsets_[size_t(onsetIndex_ == 0 ? onsets_.size() - 1 : size_t(onsetIndex_ - 1))] <= kQuiet && onset > kQuiet)
        riseStart_ = hops_;
    onsets_[size_t(onsetIndex_)] = onset;
    PickPeak();
    ++hops_;
}

void SimpleTransience::PickPeak()
{
    const int count = int(onsets_.size());
    const float latest = onsets_[size_t(onsetIndex_)];
    // Steps back around the ring (of at least one value) without a division every hop.
    const auto back = [count](int index, int steps) {
        index -= steps;
        while (index < 0)
            index += count;
        return index;
    };
    const float beforeLast = onsets_[size_t(back(onsetIndex_, 1))];
    const float third = onsets_[size_t(back(onsetIndex_, 2))];
    if (!(beforeLast > third && beforeLast >= latest && beforeLast > kOnsetThreshold))
        return;
    Transient candidate;
    candidate.position = std::max<int64_t>(0, hops_ - tenMsHops_ / 2 - halfLength_ - fftSize_ / (2 * hop_) + 1);
    // Out of near silence the score is full from the first hop that sees the onset,
    // long before the averages have turned: such an onset is placed by where its rise
    // began, half a frame before it (a strong onset raises it sooner, a weak one later).
    candidate.position = std::max(candidate.position, riseStart_ - fftSize_ / (2 * hop_));
    // Where the input itself jumps places the onset to a hop: a click's peak comes
    // sooner after it than a step's, by how much depends on its strength.
    const int64_t jump = FindJump();
    if (jump >= 0)
        candidate.position = jump;
    candidate.strength = beforeLast;
    lastCandidate_ = candidate;
    const int size = int(accepted_.size());
    if (acceptedCount_ > 0) {
        Transient& last = accepted_[size_t(acceptedIndex_)];
        const bool close = candidate.position - last.position < spacing_;
        if (close) {
            if (candidate.strength > last.strength)
                last = candidate;
            return;
        }
    }
    acceptedIndex_ = (acceptedIndex_ + 1) % size;
    accepted_[size_t(acceptedIndex_)] = candidate;
    acceptedCount_ = std::min(acceptedCount_ + 1, size);
}

int64_t SimpleTransience::FindJump() const
{
    // Energy rising at least this much from two hops to the next two marks the onset
    // (two, so that an onset at the end of a hop still stands out); of the two, the
    // first when it already rose by half that, else the second.
    constexpr double kJump = 4.0;
    const int64_t size = int64_t(hopEnergy_.size());
    const auto energy = [&](int64_t j) { return hopEnergy_[size_t(j % size)]; };
    // The peak is the hop before the latest, at least one hop behind its onset.
    const int64_t first = std::max<int64_t>(2, hops_ - size + 3);
    // Rises out of what is next to nothing beside the loudest hop here do not count.
    double loudest = 0.0;
    for (int64_t j = first - 2; j <= hops_; ++j)
        loudest = std::max(loudest, energy(j));
    const double floor = 1e-10 * hop_ + 1e-4 * loudest;
    int64_t best = -1;
    double largest = kJump;
    for (int64_t j = first; j < hops_; ++j) {
        const double rise = (energy(j) + energy(j + 1)) / (energy(j - 2) + energy(j - 1) + floor);
        if (rise > largest) {
            largest = rise;
            best = j;
        }
    }
    if (best >= 0 && energy(best) <= 0.5 * kJump * 0.5 * (energy(best - 2) + energy(best - 1)) + floor)
        ++best;
    return best;
}

SimpleTransience::Transient SimpleTransience::FindTransient(int64_t from, int64_t to) const
{
    Transient best;
    const int size = int(accepted_.size());
    for (int i = 0; i < acceptedCount_; ++i) {
        const Transient& t = accepted_[size_t((acceptedIndex_ - i + size) % size)];
        const int64_t position = t.position * hop_;
        if (position < from)
            break;
        if (position <= to && t.strength > best.strength) {
            best.position = position;
            best.strength = t.strength;
        }
    }
    return best;
}

} // namespace DSP
