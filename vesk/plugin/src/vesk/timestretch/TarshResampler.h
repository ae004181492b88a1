#pragma once

#include "vesk/timestretch/TarshResamplerKernels.h"

#include "kvbase/util/threads/RealTime.h"

#include <boost/noncopyable.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace KvTarsh {

// Polyphase windowed-sinc reader of multi-channel rings at a fractional position
// that advances by any step per output frame. Six kernel tables, stretched for
// steps from 1 to the maximum ratio (quadratic spacing), band-limit reads faster
// than one input sample per output frame. The caller owns the rings and the
// position. SetKernelWidth allocates (configuration thread); Process is real-time
// safe and may be called by one thread at a time.
class Resampler : private boost::noncopyable {
public:
    static constexpr int kTableCount = 6;

    Resampler(int resolution, int maximumRatio);
    virtual ~Resampler();

    // w zero crossings on each side (every user passes 8).
    void SetKernelWidth(float w);

    // Writes frames samples per channel to output[c] + outputOffset, reading input
    // sample k of a channel at index k mod ringLength. With the copy flag and a step
    // of exactly 1 the input is copied as it is.
    virtual void Process(const float* const* input, int channels, int64_t ringLength, double start,
                         float* const* output, int64_t outputOffset, int frames, double step, float ratio,
                         bool copy) KV_REALTIME;

    // The inner loop Process reads windows inside the ring with; the constructor picks the
    // widest this processor runs. Not while Process runs.
    void UseRunKernel(RunKernel kernel)
    {
        runKernel_ = kernel;
        FindOnePass();
    }
    RunKernel GetRunKernel() const { return runKernel_; }
    // The same for the finder of the taps a run of positions reads.
    void UseTapFinder(TapFinder finder)
    {
        findTaps_ = finder;
        FindOnePass();
    }
    TapFinder GetTapFinder() const { return findTaps_; }

    // Sum of count products, four lanes wide.
    static float DotProduct(int count, const float* x, const float* h) KV_REALTIME;

    // The table Process reads for a ratio.
    int SelectTable(float ratio) const KV_REALTIME;
    int GetResolution() const { return resolution_; }
    int GetMaximumRatio() const { return maximumRatio_; }
    int GetPrototypeLength() const { return length_; }
    const std::vector<float>& GetPrototype() const { return prototype_; }
    int GetPhaseCount(int table) const { return tables_[size_t(table)].phases; }
    int GetPhaseLength(int table, int phase) const { return tables_[size_t(table)].entries[size_t(phase)].length; }
    int GetPhaseOffset(int table, int phase) const { return tables_[size_t(table)].entries[size_t(phase)].offset; }
    const float* GetPhase(int table, int phase) const;
    const TapLayout& GetTapLayout(int table) const { return tables_[size_t(table)].layout; }
    // The most taps any phase reads past its reference sample; 0 before SetKernelWidth.
    int GetLargestLookAhead() const { return largestLookAhead_; }

private:
    struct Phase {
        int offset = 0;     // taps that lie before the reference sample
        int length = 0;     // tap count
        uint32_t start = 0; // the first tap's index in the table's coefficients
    };
    struct Table {
        int phases = 0; // P: the table holds P + 1 phases
        std::vector<Phase> entries;
        std::vector<uint32_t> starts; // each entry's start, for the finders
        // Every phase on cache lines of its own, from the first line boundary, lead floats in:
        // phase j's taps from stride x j on when they fit in stride, else further on.
        std::vector<float> coefficients;
        size_t lead = 0;
        int stride = 0;
        // With the prototype's centre L div 2 = centreWhole x P + centreRest and its length
        // L = shortLength x P + lengthRest, phase j's offset is centreWhole up to
        // j = centreRest and one less after, and it has shortLength taps, one more when its
        // first tap's prototype index is lengthRest or less: Process reads no entry for them.
        int centreWhole = 0;
        int centreRest = 0;
        int shortLength = 0;
        int lengthRest = 0;
        const float* Taps(const Phase& phase) const { return coefficients.data() + lead + phase.start; }
        // What the finders and the one-pass reader read of the table.
        TapLayout layout;
        OnePassReader onePass = nullptr;
    };

    void BuildTable(Table& table, double stretch);
    // The frames of a run of positions through the tap finder and the run kernel.
    void ReadFound(const Table& table, const float* const* input, int channels, int64_t ringLength,
                   const double* positions, int run, float* const* output, int64_t outputOffset) const KV_REALTIME;
    // The table for a ratio, worked out from the ratio.
    int TableForRatio(float ratio) const;
    void FindLeastRatios();
    // The eight-lane finder and kernel also come as one pass (OnePassReaderAvx2), which keeps
    // a run's taps in registers between finding and reading them.
    // The casts drop the real-time attribute the kernels carry in the real-time sanitizer's build.
    void FindOnePass()
    {
        onePass_ = findTaps_ == static_cast<TapFinder>(&FindTapsAvx2) &&
                   runKernel_ == static_cast<RunKernel>(&ReadRunAvx2);
    }

    int resolution_;
    int maximumRatio_;
    int length_ = 0;
    std::vector<float> prototype_;
    std::array<Table, kTableCount> tables_;
    int largestLookAhead_ = 0;
    // The least ratio that reads table k + 1 and on; not a number where none does.
    std::array<float, kTableCount - 1> leastRatios_ {};
    RunKernel runKernel_;
    TapFinder findTaps_;
    bool onePass_ = false;
};

} // namespace KvTarsh
