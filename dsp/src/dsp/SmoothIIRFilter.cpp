/*
 * Filters samples through a chain of second-order sections and changes coefficients without a
 * jump. Two lanes run side by side, lane 0 with the newest set in use and lane 1 with the one
 * before, and the output fades from lane 1 to lane 0. SetCoefficients leaves a normalised set in
 * handedOver_, guarded by the atomic handover_; ProcessBlock moves it to pending_, and Run brings
 * it into the lanes once the previous fade is over.
 */
#include "dsp/SmoothIIRFilter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace DSP {

namespace {

// position_ advances by 1 in this time and runs from -1 to 1, so a change takes twice as long: at
// 48000 Hz, 960 samples for the new lane to settle unheard, then 960 of fade.
constexpr double kCrossfadeSeconds = 0.02;
constexpr double kTiny = 1e-100;

} // namespace

SmoothIIRFilter::SmoothIIRFilter(float sampleRate, uint32_t order, const double* coefficients,
                                 uint32_t sectionCount)
    : sectionCount_(sectionCount),
      coefficientCount_(kCoefficientsPerSection * sectionCount),
      activePair_(2 * size_t(coefficientCount_), 0.0),
      pending_(coefficientCount_, 0.0),
      current_(coefficientCount_, 0.0),
      state_(2 * size_t(kOrder) * sectionCount, 0.0),
      increment_(sampleRate == 0.0f ? 1.0 : 1.0 / (double(sampleRate) * kCrossfadeSeconds)),
      sampleRate_(sampleRate),
      handedOver_(coefficientCount_, 0.0)
{
    if (order != kOrder)
        throw std::invalid_argument("SmoothIIRFilter runs second-order sections only");
    SetCoefficients(coefficients);
}

void SmoothIIRFilter::SetCoefficients(const double* coefficients)
{
    // A set still at kReady is overwritten, so the last one wins. Only kReading is waited for, not
    // kWriting, so calls must not overlap.
    int expected = handover_.load(std::memory_order_relaxed);
    for (;;) {
        if (expected == kReading) {
            std::this_thread::yield();
            expected = handover_.load(std::memory_order_relaxed);
            continue;
        }
        if (handover_.compare_exchange_weak(expected, kWriting, std::memory_order_acquire))
            break;
    }
    for (uint32_t s = 0; s < sectionCount_; ++s) {
        double* section = handedOver_.data() + size_t(s) * kCoefficientsPerSection;
        if (coefficients == nullptr) {
            std::fill_n(section, kCoefficientsPerSection, 0.0);
            section[0] = 1.0;
            section[kOrder + 1] = 1.0;
            continue;
        }
        std::copy_n(coefficients + size_t(s) * kCoefficientsPerSection, kCoefficientsPerSection, section);
        const double a0 = section[kOrder + 1];
        if (a0 == 0.0)
            continue;
        for (uint32_t i = 0; i < kCoefficientsPerSection; ++i)
            section[i] /= a0;
        section[kOrder + 1] = 1.0;
    }
    std::copy(handedOver_.begin(), handedOver_.end(), current_.begin());
    handover_.store(kReady, std::memory_order_release);
}

void SmoothIIRFilter::TakeHandedOver()
{
    // During a write this gives up until the next block, so processing never waits.
    int expected = kReady;
    if (!handover_.compare_exchange_strong(expected, kReading, std::memory_order_acquire))
        return;
    std::copy(handedOver_.begin(), handedOver_.end(), pending_.begin());
    hasPending_ = true;
    handover_.store(kEmpty, std::memory_order_release);
}

void SmoothIIRFilter::TakeOverPending()
{
    // Even slots are lane 0, odd slots lane 1. The old lane keeps its state and carries on
    // unbroken; the new one starts from zero.
    for (uint32_t i = 0; i < coefficientCount_; ++i) {
        activePair_[2 * i + 1] = activePair_[2 * i];
        activePair_[2 * i] = pending_[i];
    }
    for (size_t i = 0; i < state_.size(); i += 2) {
        state_[i + 1] = state_[i];
        state_[i] = 0.0;
    }
    position_ = -1.0;
    hasPending_ = false;
}

// Both lanes through every section in direct form II, then the crossfade.
inline double SmoothIIRFilter::Run(double x)
{
    if (hasPending_ && position_ >= 1.0)
        TakeOverPending();
    double lane[2] = {x, x};
    const double* c = activePair_.data();
    double* z = state_.data();
    for (uint32_t s = 0; s < sectionCount_; ++s, c += 2 * kCoefficientsPerSection, z += 2 * kOrder) {
        for (int l = 0; l < 2; ++l) {
            // Lanes are interleaved: c[0], c[2], c[4] hold b0 to b2, c[8] and c[10] a1 and a2.
            // c[6], a0, is not read but taken as 1.
            double w = lane[l] - c[8 + l] * z[l] - c[10 + l] * z[2 + l];
            w = std::fabs(w) < kTiny ? 0.0 : w;
            lane[l] = c[0 + l] * w + c[2 + l] * z[l] + c[4 + l] * z[2 + l];
            z[2 + l] = z[l];
            z[l] = w;
        }
    }
    const double y = lane[1] + std::max(position_, 0.0) * (lane[0] - lane[1]);
    position_ = std::min(position_ + increment_, 1.0);
    return y;
}

void SmoothIIRFilter::ProcessBlock(uint32_t count, double* samples)
{
    TakeHandedOver();
    if (!hasActive_) {
        if (!hasPending_)
            return;
        for (uint32_t i = 0; i < coefficientCount_; ++i)
            activePair_[2 * i] = activePair_[2 * i + 1] = pending_[i];
        hasActive_ = true;
    }
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = Run(samples[i]);
}

double SmoothIIRFilter::ProcessSample(double x)
{
    double sample = x;
    ProcessBlock(1, &sample);
    return sample;
}

void SmoothIIRFilter::Reset()
{
    TakeHandedOver();
    // With no newer set waiting, the active one becomes pending again, so the next block loads it
    // into both lanes.
    if (hasActive_ && !hasPending_) {
        for (uint32_t i = 0; i < coefficientCount_; ++i)
            pending_[i] = activePair_[2 * i];
        hasPending_ = true;
    }
    hasActive_ = false;
    std::fill(state_.begin(), state_.end(), 0.0);
    position_ = 1.0;
}

} // namespace DSP
