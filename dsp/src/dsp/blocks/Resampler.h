#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace DSP {

// Reads a signal at fractional positions through a Kaiser-windowed sinc kernel split into
// phaseCount + 1 phases, one per fractional position k / phaseCount. Positions whose taps
// reach past either end wrap around, so the signal may be one period or a ring.
// Design allocates (configuring thread); Interpolate is real-time safe and may run on any
// number of threads at once over a designed, unchanging object.
class Resampler {
public:
    struct Phase {
        int offset = 0; // taps that lie before the interpolation point
        int length = 0; // tap count
        const float* taps = nullptr;
    };

    // A read located: the phase's taps and the signal index of its first tap, not yet
    // wrapped; a tap past the phase's line, when it has one, in tail. length 0 reads as 0.
    // No member initialisers: a reader's array of them is not cleared on every run.
    struct Read {
        const float* taps;
        long long start;
        int length;
        float tail;
    };

    explicit Resampler(int phaseCount);
    virtual ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // zeroCrossings on each side of the centre at the lower of the two rates; nothing happens
    // unless all three numbers are above 0. direct evaluates every tap's sine, otherwise the
    // sine recurrence is used. Above a ratio of 1 the cut-off follows the output rate.
    void Design(double zeroCrossings, double inputRate, double outputRate, bool direct);

    // The value at position; 0 before the first Design or for a position that is not finite.
    float Interpolate(const float* signal, int length, double position) const KV_REALTIME
    {
        return ReadAt(signal, length, Locate(position));
    }

    // Interpolate in two steps, for a reader that finds the taps of a run of positions
    // first and fetches them ahead of the products. Locate reads no phase entry: the phase's
    // offset and length follow from its number, its taps from where its line lies.
    Read Locate(double position) const KV_REALTIME
    {
        // From 2^52 on every double is whole, so the bound holds for the position as for its
        // floor; what is not finite fails it too.
        if (phases_.empty() || !(std::fabs(position) < 9.0e15))
            return Read {};
        // Floor rather than truncation keeps a negative position on the ring as well; taken
        // through the integer, which is exact in the bound and needs no call.
        double whole = double((long long)position);
        if (whole > position)
            whole -= 1.0;
        const int phase = PhaseOf(position - whole);
        const bool early = phase <= centreRest_;
        const int offset = early ? centreWhole_ : centreWhole_ - 1;
        const int rest = early ? centreRest_ - phase : phaseCount_ + centreRest_ - phase;
        Read read {lines_ + size_t(phase) * size_t(stride_), (long long)whole - offset,
                   rest <= lengthRest_ ? shortLength_ + 1 : shortLength_, 0.0f};
        if (read.length > stride_)
            read.tail = tails_[size_t(rest)];
        return read;
    }
    float ReadAt(const float* signal, int length, const Read& read) const KV_REALTIME
    {
        // One line inside the signal, as most reads of a ring are: summed here, without a call.
        // A 16-tap read means the lines are 16 taps apart.
        if (read.length == kTapsPerLine && read.start >= 0 && read.start + kTapsPerLine <= length)
            return LineDotProduct(kTapsPerLine, signal + read.start, read.taps);
        return ReadOther(signal, length, read);
    }

    // Asks the cache for the first two lines of a read's taps; without a condition around
    // them, which the compiler would take for dead code.
    void PrefetchTaps(const Read& read) const KV_REALTIME
    {
        __builtin_prefetch(read.taps);
        __builtin_prefetch(read.taps + secondLine_);
    }

    // Phase 0's tap count / 2 + 2: how far behind the newest sample a ring reader must stay.
    int GetMinimumDelay() const;

    int GetPhaseCount() const { return phaseCount_; }
    bool IsDesigned() const { return !phases_.empty(); }
    const Phase& GetPhase(int phase) const { return phases_[std::size_t(phase)]; }
    int GetMinOffset() const { return minOffset_; }
    int GetMaxLength() const { return maxLength_; }
    int GetKernelLength() const { return kernelLength_; }

    // Sum of a[k] x b[k] in four partial sums over groups of four, then the rest one by one.
    static float DotProduct(int count, const float* a, const float* b) KV_REALTIME;

    // The wide form for lengths that are multiples of 16: sixteen partial sums (four vectors),
    // folded in halves.
    static float LineDotProduct(int count, const float* a, const float* b) KV_REALTIME
    {
        Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (int i = 0; i < count; i += 16) {
            s0 += Load(a + i) * Load(b + i);
            s1 += Load(a + i + 4) * Load(b + i + 4);
            s2 += Load(a + i + 8) * Load(b + i + 8);
            s3 += Load(a + i + 12) * Load(b + i + 12);
        }
        s0 += s2;
        s1 += s3;
        s0 += s1;
        return (s0[0] + s0[2]) + (s0[1] + s0[3]);
    }

private:
    // Every phase starts on a cache line of its own: a 16-tap phase is one line to fetch.
    static constexpr int kTapsPerLine = 16;

    typedef float Lanes __attribute__((vector_size(16)));

    static Lanes Load(const float* p) KV_REALTIME
    {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    float ReadOther(const float* signal, int length, const Read& read) const KV_REALTIME;

    int PhaseOf(double fraction) const KV_REALTIME
    {
        const int phase = int(fraction * phaseScale_ + 0.5);
        return phase < phaseCount_ ? phase : phaseCount_;
    }

    int phaseCount_;
    // phaseCount_ as the fraction's scale, converted once.
    double phaseScale_;
    int kernelLength_ = 0;
    std::vector<float> pool_;
    std::vector<Phase> phases_;
    // Phase p's first stride_ taps on the lines from lines_ + p x stride_; a phase longer
    // than that has its last tap in tails_[r], r its first tap's kernel index (and all of
    // them further on in the pool, where phases_ points).
    // With the kernel centre c = centreWhole_ x P + centreRest_ and its length
    // n = shortLength_ x P + lengthRest_, phase p's offset is centreWhole_ up to
    // p = centreRest_ and one less after, and it has shortLength_ taps, one more when its
    // first tap's kernel index is lengthRest_ or less.
    const float* lines_ = nullptr;
    int stride_ = 0;
    // Where a read's second line starts: its first again when a phase fits one line.
    int secondLine_ = 0;
    int centreWhole_ = 0;
    int centreRest_ = 0;
    int shortLength_ = 0;
    int lengthRest_ = 0;
    std::vector<float> tails_;
    int minOffset_ = 2147483647;
    int maxLength_ = 0;
};

} // namespace DSP
