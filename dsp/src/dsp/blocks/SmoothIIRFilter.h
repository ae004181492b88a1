#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace DSP {

// A cascade of second-order sections in double precision whose coefficients change
// without a click: the new filter runs from silence beside the old one for 20 ms,
// then the output fades from the old filter to the new one over another 20 ms. Both
// filters run in one pass as two lanes of paired coefficients and states, so a
// change costs neither an allocation nor a second pass.
//
// Coefficients per section: b0, b1, b2, a0, a1, a2, each section divided by its a0
// (a section with a0 = 0 is kept as given). A set handed in while a change is under
// way waits until that change has finished; a newer set replaces a waiting one.
class SmoothIIRFilter {
public:
    static constexpr uint32_t kOrder = 2;
    static constexpr uint32_t kCoefficientsPerSection = 2 * kOrder + 2;

    // Only order 2 is supported (std::invalid_argument otherwise). Null coefficients
    // make every section pass its input. Allocates; configuration thread.
    SmoothIIRFilter(float sampleRate, uint32_t order, const double* coefficients, uint32_t sectionCount);
    SmoothIIRFilter(const SmoothIIRFilter&) = delete;
    SmoothIIRFilter& operator=(const SmoothIIRFilter&) = delete;

    // sections x 6 doubles, or null for pass-through sections. Any thread, one at a
    // time; allocates nothing. From a thread other than the processing one it may
    // wait while the processing thread copies the previous set (a few dozen doubles),
    // never the other way round.
    void SetCoefficients(const double* coefficients);

    // In place. Processing thread; real-time safe.
    void ProcessBlock(uint32_t count, double* samples) KV_REALTIME;
    // Two filters, each over its own samples in place: the same as ProcessBlock on each,
    // in one pass of both side by side while both are steady on the same coefficients
    // (the two channels of one effect). Processing thread; real-time safe.
    static void ProcessBlocks(uint32_t count, SmoothIIRFilter& a, double* samplesA, SmoothIIRFilter& b,
                              double* samplesB) KV_REALTIME;
    // Takes what was handed over, as a block does; then, while no change is under way or
    // waiting and every newest section passes its input (the block would leave the samples
    // as they are), moves the states as ProcessBlock over these samples would and answers
    // true. Otherwise answers false and changes nothing more: the block goes through
    // ProcessBlock. Processing thread; real-time safe.
    bool PassSteadily(uint32_t count, const float* samples) KV_REALTIME
    {
        // Effects call it every block: the steady cascade of two straight on the members.
        if (sectionCount_ != 2 || count < 2 || !IsSteady() || !newestPasses_ ||
            handover_.load(std::memory_order_relaxed) == kReady)
            return PassSteadilyTaking(count, samples);
        const auto tiny = [](double w) { return w < kTiny && w > -kTiny ? 0.0 : w; };
        const double before = tiny(double(samples[count - 2])), last = tiny(double(samples[count - 1]));
        double* z = state_.data();
        z[2] = z[6] = before;
        z[0] = z[4] = last;
        return true;
    }
    // Processing thread; real-time safe.
    double ProcessSample(double x) KV_REALTIME
    {
        // Callers that feed back run one sample at a time: the steady cascade of two straight
        // on the members, with the states cleared of tiny values as a one-sample block leaves them.
        if (sectionCount_ != 2 || !hasActive_ || hasPending_ || position_ < 1.0 ||
            handover_.load(std::memory_order_relaxed) == kReady)
            return ProcessSampleChanging(x);
        const auto tiny = [](double w) { return w < kTiny && w > -kTiny ? 0.0 : w; };
        double* z = state_.data();
        if (newestPasses_) {
            // Each section's w is its input, as in a block: the sample stays.
            for (uint32_t s = 0; s < 2; ++s, z += 4) {
                z[2] = tiny(z[0]);
                z[0] = tiny(x);
            }
            return x;
        }
        const double* k = activePair_.data();
        for (uint32_t s = 0; s < 2; ++s, k += 2 * kCoefficientsPerSection, z += 4) {
            const double w1 = z[0], w2 = z[2];
            const double w = (x - k[10] * w2) - k[8] * w1;
            x = k[0] * w + k[2] * w1 + k[4] * w2;
            z[0] = tiny(w);
            z[2] = tiny(w1);
        }
        return x;
    }

    // Drops the old filter and all filter memory and ends a change under way; the
    // newest coefficients apply afresh from the next sample. Processing thread;
    // real-time safe.
    void Reset() KV_REALTIME;

    // No change under way, waiting or handed over, and every state of the newest filter
    // exactly +0. Processing thread; real-time safe.
    bool IsSilent() const KV_REALTIME;

    uint32_t GetSectionCount() const { return sectionCount_; }
    float GetSampleRate() const { return sampleRate_; }
    // Crossfade position: 1 when no change is under way, -1 right after one began.
    // Processing thread.
    double GetPosition() const { return position_; }
    double GetIncrement() const { return increment_; }
    // The last set handed in, normalised. The thread that sets them.
    const std::vector<double>& GetCurrentCoefficients() const { return current_; }

private:
    enum Handover : int { kEmpty, kWriting, kReady, kReading };

public:
    // States that decay below this become 0.
    static constexpr double kTiny = 1e-100;

private:
    double ProcessSampleChanging(double x) KV_REALTIME;
    bool PassSteadilyTaking(uint32_t count, const float* samples) KV_REALTIME;
    // Whether no change is under way or waiting (after taking what was handed over).
    bool IsSteady() const { return hasActive_ && !hasPending_ && position_ >= 1.0; }
    void TakeHandedOver();
    void NoteWhetherNewestPasses();
    void TakeOverPending();
    // Each runs samples until the block ends or waiting coefficients are due and
    // answers how many it ran.
    template <uint32_t Sections> uint32_t RunFixed(uint32_t count, double* samples);
    uint32_t RunAny(uint32_t count, double* samples);

    uint32_t sectionCount_;
    uint32_t coefficientCount_;
    // Pairs side by side: lane 0 the newest coefficients, lane 1 the previous ones.
    std::vector<double> activePair_;
    bool hasActive_ = false;
    // Whether every section of the newest set passes its input (lane 0: b0 1, the rest 0).
    bool newestPasses_ = false;
    std::vector<double> pending_;
    bool hasPending_ = false;
    std::vector<double> current_;
    // Per section w[n-1] of both lanes, then w[n-2] of both lanes.
    std::vector<double> state_;
    double position_ = 1.0;
    double increment_;
    float sampleRate_;
    // Written by SetCoefficients, copied into pending_ by the processing thread.
    std::vector<double> handedOver_;
    std::atomic<int> handover_ {kEmpty};
};

// The name the effects use.
using CrossfadingBiquadCascade = SmoothIIRFilter;

} // namespace DSP
