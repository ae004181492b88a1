/*
 * Owns a set of coefficients and one filter state per channel, in either double or single
 * precision, so at most one of the two state vectors is filled. The constructor and
 * SetCoefficients copy the caller's taps into coefficients_ and load the states from there.
 * Process chooses among pass-through, in-place single precision, the direct float path of the
 * double state, and conversion through work_. The block and single-sample calls advance the same
 * delay line, so they can be mixed on one signal.
 */
#include "dsp/blocks/MultiChannelIIRFilter.h"

#include "dsp/blocks/FilterDesign.h"
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP {

namespace VM = Util::VecMath;

MultiChannelIIRFilter::MultiChannelIIRFilter(uint32_t order, const double* coefficients, uint32_t sections,
                                             int32_t channels, int mode)
    : singlePrecision_(mode == 1), order_(order), sections_(sections), channels_(channels),
      coefficients_(static_cast<size_t>(sections) * (order + 1) * 2)
{
    const bool shapeAccepted = sections == 1 || (sections > 1 && order == 2);
    // Leaving here keeps both state vectors empty, which is what HasStates tests.
    if (order == 0 || channels <= 0 || !shapeAccepted)
        return;
    if (coefficients != nullptr)
        std::copy(coefficients, coefficients + coefficients_.size(), coefficients_.begin());
    else
        SetIdentity();
    // The states divide by a0 themselves, so coefficients_ keeps the values as given until
    // SetCoefficients normalises it.
    for (int32_t c = 0; c < channels; ++c) {
        if (singlePrecision_)
            floatStates_.emplace_back(order, sections, coefficients_.data());
        else
            doubleStates_.emplace_back(order, sections, coefficients_.data());
    }
    ReserveWork(kMaxWork);
}

MultiChannelIIRFilter::~MultiChannelIIRFilter() = default;

void MultiChannelIIRFilter::SetIdentity()
{
    const size_t width = 2 * (static_cast<size_t>(order_) + 1);
    for (uint32_t s = 0; s < sections_; ++s)
        SetIdentityCoefficients(coefficients_.data() + s * width, order_);
}

void MultiChannelIIRFilter::SetCoefficients(const double* coefficients, bool keepState)
{
    if (!HasStates())
        return;
    if (coefficients != nullptr)
        std::copy(coefficients, coefficients + coefficients_.size(), coefficients_.begin());
    else
        SetIdentity();
    const size_t width = 2 * (static_cast<size_t>(order_) + 1);
    for (uint32_t s = 0; s < sections_; ++s) {
        double* section = coefficients_.data() + s * width;
        // Copied out first, because the loop divides a0 as well and turns it into 1.
        const double a0 = section[order_ + 1];
        if (a0 == 0.0)
            continue;
        for (size_t i = 0; i < width; ++i)
            section[i] /= a0;
    }
    LoadStates(keepState);
}

// out needs room for GetDelayLineLength() values; without states nothing is written.
void MultiChannelIIRFilter::ReadDelayLine(double* out) const
{
    if (!doubleStates_.empty())
        std::copy(doubleStates_.front().GetDelayLine().begin(), doubleStates_.front().GetDelayLine().end(), out);
    else if (!floatStates_.empty())
        std::copy(floatStates_.front().GetDelayLine().begin(), floatStates_.front().GetDelayLine().end(), out);
}

void MultiChannelIIRFilter::LoadStates(bool keepState)
{
    for (auto& state : doubleStates_) {
        state.SetTaps(coefficients_.data());
        if (!keepState)
            state.ClearDelayLine();
    }
    for (auto& state : floatStates_) {
        state.SetTaps(coefficients_.data());
        if (!keepState)
            state.ClearDelayLine();
    }
}

void MultiChannelIIRFilter::Process(int n, const float* source, float* destination)
{
    if (n <= 0 || source == nullptr || destination == nullptr)
        return;
    if (!HasStates()) {
        // Without states the filter passes its input through.
        if (source != destination)
            VM::Move(n, source, destination);
        return;
    }
    if (singlePrecision_) {
        if (source != destination)
            VM::Move(n, source, destination);
        // The state filters in place, hence the move into destination beforehand.
        floatStates_.front().Filter(n, destination);
        return;
    }
    IIRState<double>& state = doubleStates_.front();
    // Covers one to four second-order sections without touching work_; other shapes go on to the
    // conversion below.
    if (state.FilterFloats(n, source, destination))
        return;
    // With a capacity of 256, n = 600 runs as 256, 256 and 88. A chunk within the capacity makes
    // the resize free of allocation; the floor of 16 keeps chunk above 0, so the loop advances
    // even when the buffer was reserved as empty.
    const int chunk = std::min(n, std::max(GetWorkCapacity(), 16));
    work_.resize(static_cast<size_t>(chunk));
    for (int done = 0; done < n; done += chunk) {
        const int count = std::min(chunk, n - done);
        VM::Convert(count, source + done, work_.data());
        // The delay line carries over between chunks, so their size does not alter the output.
        state.Filter(count, work_.data());
        VM::Convert(count, work_.data(), destination + done);
    }
}

float MultiChannelIIRFilter::ProcessSample(float x)
{
    if (singlePrecision_ && !floatStates_.empty())
        return floatStates_.front().FilterSample(x);
    if (doubleStates_.empty())
        return x;
    return static_cast<float>(doubleStates_.front().FilterSample(static_cast<double>(x)));
}

void MultiChannelIIRFilter::Reset()
{
    for (auto& state : doubleStates_)
        state.ClearDelayLine();
    for (auto& state : floatStates_)
        state.ClearDelayLine();
}

void MultiChannelIIRFilter::ReserveWork(int n)
{
    // Resizing work_ itself would never lower its capacity, which sets the chunk size in Process,
    // so a new vector is swapped in.
    const size_t size = static_cast<size_t>(std::clamp(n, 0, kMaxWork));
    std::vector<double> work;
    work.reserve(size);
    work.resize(size);
    work_.swap(work);
}

} // namespace DSP
