#pragma once

#include <cstddef>
#include <vector>

namespace DSP {

// Hann-weighted moving average of the last L = 2a + 1 values, updated recursively:
// the weights 1 - cos(2 pi (m + 0.5) / L) (m = 0 newest) come from a rotating
// complex sum. Rounding drift is removed by recomputing the sums exactly from the
// ring once every `period` ring cycles.
//
// Configure allocates (configuration thread); Push and Rebuild are real-time safe.
template <typename T> class RunningHann {
public:
    RunningHann() = default;
    virtual ~RunningHann() = default;

    void Configure(int halfLength, T startValue);
    // The ring filled with the start value, the sums exact.
    void Rebuild();
    // The average including value. Inline: it runs once per bin and hop.
    T Push(T value)
    {
        const T d = value - ring_[size_t(position_)];
        const T re = rotateCos_ * real_ + rotateSin_ * imaginary_ + d * injectCos_;
        imaginary_ = rotateCos_ * imaginary_ - rotateSin_ * real_ + d * injectSin_;
        real_ = re;
        total_ += d;
        ring_[size_t(position_)] = value;
        if (++position_ == length_) {
            position_ = 0;
            if (++counter_ >= period_) {
                counter_ = 0;
                Recompute();
            }
        }
        return (real_ + total_) * inverseLength_;
    }
    // Real-time safe: the other's running sums and ring into this one's storage.
    void CopyStateFrom(const RunningHann& other);

    void SetRecompute(int period, int counter)
    {
        period_ = period;
        counter_ = counter;
    }
    int GetLength() const { return length_; }

private:
    void Recompute();

    int length_ = 1;
    T inverseLength_ = 1;
    T rotateCos_ = 1, rotateSin_ = 0;
    T injectCos_ = -1, injectSin_ = 0;
    T start_ = 0;
    std::vector<T> ring_;
    int position_ = 0;
    int counter_ = 0;
    int period_ = 128;
    bool built_ = false;
    T total_ = 0;
    T real_ = 0, imaginary_ = 0;
};

// One running average per bin; their exact recomputations fall on different pushes.
// Each average computes as a RunningHann does, to the bit; their sums and rings lie
// side by side (the rings by age, then bin), so pushing a run of bins stays in a few
// cache lines.
//
// Configure allocates; Push and CopyStateFrom are real-time safe.
template <typename T> class RunningHanns {
public:
    void Configure(int count, int halfLength, T startValue);
    void SetRecomputePeriod(int period);
    // values[i] into average first + i for i < count; out[i] its average.
    void Push(int first, int count, const float* values, T* out);
    // Real-time safe: the other's sums and rings, both configured alike.
    void CopyStateFrom(const RunningHanns& other);

    int GetCount() const { return count_; }
    int GetLength() const { return length_; }

private:
    void Recompute(int index);
    // The runs of four averages whose rings stand at the same age, in lanes of V (a
    // vector of T); returns how many of the first count were pushed.
    template <typename V> int PushLanes(int first, int count, const float* values, T* out);
    // PushLanes in one four-lane vector, for processors that have it.
    struct Wide;

    int count_ = 0;
    int length_ = 1;
    int period_ = 128;
    T inverseLength_ = 1;
    T rotateCos_ = 1, rotateSin_ = 0;
    T injectCos_ = -1, injectSin_ = 0;
    std::vector<T> ring_; // length x count: age slot, then average
    std::vector<int> position_, counter_;
    std::vector<T> total_, real_, imaginary_;
};

extern template class RunningHann<double>;
extern template class RunningHanns<double>;

} // namespace DSP
