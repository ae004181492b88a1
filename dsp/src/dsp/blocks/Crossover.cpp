/*
 * Splits audio into frequency bands that add up to the delayed input. Configure designs one FIR
 * kernel for each band but the last and loads it into a convolver of the chosen engine; Split runs
 * these convolvers and gets the last band by subtracting their outputs from the input held in
 * delay_. Process, SplitBands and SplitBandsTo differ in where the bands go: they fill the pointer
 * tables and hand over to Split, while a single band bypasses the filters. Prepare comes before
 * Configure, which builds convolvers and delay line from its channels and block size.
 */
#include "dsp/blocks/Crossover.h"

#include "dsp/blocks/Fir.h"
#include "dsp/blocks/PartConv.h"
#include "dsp/blocks/PartConvNoLock.h"

#include "kvbase/util/vecmath/MathUtil.h"
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

// ln 0 stands in as this; frequencies below the floor are raised to it.
constexpr double kLogZero = -10.0;
// ln 0.001 is about -6.9 and so stays above kLogZero, which keeps bin 0 below every crossover
// frequency on the log axis.
constexpr float kFrequencyFloor = 0.001f;
constexpr int kMaxKernelLength = 1000000;

} // namespace

Crossover::Crossover() : fir_(std::make_shared<Fir>(std::vector<int> {1024}))
{
}

// fir_ must point to an object of its own before the assignment, which copies into *fir_ and does
// not replace the pointer.
Crossover::Crossover(const Crossover& other) : AudioProcessor(other), fir_(std::make_shared<Fir>())
{
    *this = other;
}

// Convolvers are cloned one by one, with null slots kept, so the two crossovers never run the same
// convolver state. Copying the shared pointers would let one object's audio leak into the other's.
Crossover& Crossover::operator=(const Crossover& other)
{
    if (this == &other)
        return *this;
    AudioProcessor::operator=(other);
    latency_ = other.latency_;
    bandCount_ = other.bandCount_;
    engine_ = other.engine_;
    kernelLength_ = other.kernelLength_;
    uniformConvolvers_.clear();
    for (const auto& conv : other.uniformConvolvers_)
        uniformConvolvers_.push_back(conv ? std::make_shared<PartConvNoLock>(*conv) : nullptr);
    stagedConvolvers_.clear();
    for (const auto& conv : other.stagedConvolvers_)
        stagedConvolvers_.push_back(conv ? std::make_shared<PartConv>(*conv) : nullptr);
    // Sharing is wired anew to our own band 0.
    for (size_t b = 1; b < stagedConvolvers_.size(); ++b)
        if (stagedConvolvers_[b] && stagedConvolvers_[0])
            stagedConvolvers_[b]->SetSharedInput(stagedConvolvers_[0].get());
    kernels_ = other.kernels_;
    *fir_ = *other.fir_;
    inputCopy_.CopyFrom(other.inputCopy_);
    delay_.CopyFrom(other.delay_);
    SizePointers();
    return *this;
}

Crossover::~Crossover() = default;

// Any value other than kEnginePartConv selects kEnginePartConvNoLock. Configure builds convolvers
// for the current engine only and drops the others, so a change of engine needs a Configure before
// the next block.
void Crossover::SetEngine(int engine)
{
    engine_ = engine == kEnginePartConv ? kEnginePartConv : kEnginePartConvNoLock;
}

// Resizes the buffers and pointer tables but leaves the convolvers alone; Configure compares them
// with the new channels, rate and block and rebuilds those that no longer fit.
void Crossover::Prepare(int32_t newChannels, int32_t rate, int32_t newMaxBlock)
{
    AudioProcessor::Prepare(newChannels, rate, newMaxBlock);
    inputCopy_.Configure(channels, setting, uint32_t(std::max(0, maxBlock)), 0, true);
    // The delay line holds history + block frames: a larger block (also one grown by
    // Process) must grow it, or appending the block would run past its storage.
    if (delay_.GetChannelCount() > 0 && delay_.GetBlock() < uint32_t(std::max(0, maxBlock)))
        delay_.SetBlock(uint32_t(maxBlock));
    SizePointers();
}

// Allocates the tables up front, so the processing calls only fill them. Entry b * channels + j
// belongs to channel j of band b, and at least one band is counted so that the pass-through has
// its entry.
void Crossover::SizePointers()
{
    channelPointers_.assign(size_t(std::max(1, bandCount_)) * size_t(std::max(0, channels)), nullptr);
    bandPointers_.assign(size_t(std::max(1, bandCount_)), nullptr);
}

// The last band has no filter, hence one slot fewer than bands. Slots that survive keep their
// convolvers, and new ones stay null until Configure fills them.
void Crossover::ResizeBands(int bandCount)
{
    bandCount_ = bandCount;
    const size_t filtered = size_t(std::max(0, bandCount - 1));
    uniformConvolvers_.resize(filtered);
    stagedConvolvers_.resize(filtered);
    kernels_.resize(filtered);
    SizePointers();
}

// Null for the last band, for an index out of range and for a band not yet designed. The pointer
// holds only until the next Configure, which replaces the kernel's storage.
const float* Crossover::GetBandKernel(int band) const
{
    return band >= 0 && band < int(kernels_.size()) && !kernels_[size_t(band)].empty() ? kernels_[size_t(band)].data()
                                                                                       : nullptr;
}

// Works on natural logs of frequency; f must ascend. c1 and c2 are the band's edges, and each ramp
// reaches at most to the midpoint towards the neighbouring edge, scaled by w. Neighbouring bands
// compute the same ramp for their common edge, one falling and one rising, so their gains add up
// to 1. For a single edge at 1000 Hz, a rate of 48000 and w = 0.5, band 0 falls from about 707 Hz
// to 1414 Hz and has gain 0.5 at 1000 Hz.
void Crossover::DesignBandMagnitude(int d, int n, const std::vector<double>& f, double rate, double w, bool firstAtZero,
                                    float* magnitude) const
{
    const int k = int(f.size());
    const double c1 = d == 0 ? kLogZero : f[size_t(d - 1)];
    const double c2 = f[size_t(d)];
    const double m0 = d == 0 ? kLogZero : d == 1 ? f[0] - std::numbers::ln2 : (f[size_t(d - 2)] + f[size_t(d - 1)]) / 2;
    const double m1 = d == 0 ? f[0] - std::numbers::ln2 : (f[size_t(d - 1)] + f[size_t(d)]) / 2;
    const double m2 = d < k - 1 ? (f[size_t(d)] + f[size_t(d + 1)]) / 2 : (f[size_t(d)] + std::log(rate / 2)) / 2;
    const double h1 = std::min(c1 - m0, m1 - c1);
    const double h2 = std::min(c2 - m1, m2 - c2);
    double a1 = c1 - w * h1, b1 = c1 + w * h1;
    double a2 = c2 - w * h2, b2 = c2 + w * h2;
    // With the first edge at zero, band 0 is empty: -20 lies below kLogZero, so each bin is past
    // its upper edge. Band 1 gets its lower edge there too and so takes in bin 0.
    if (firstAtZero) {
        if (d == 1)
            a1 = b1 = -20.0;
        if (d == 0)
            a2 = b2 = -20.0;
    }
    for (int i = 0; i <= n / 2; ++i) {
        const double g = i == 0 ? kLogZero : std::log(double(i) * rate / n);
        double m;
        // The flat and the zero regions are tested first. With w = 0 both ends of a ramp coincide
        // and these two tests catch every g, so the divisions by b1 - a1 and b2 - a2 are not
        // reached with 0.
        if (b1 <= g && g <= a2)
            m = 1.0;
        else if (g <= a1 || g >= b2)
            m = 0.0;
        else if (g < b1)
            m = 0.5 - 0.5 * std::cos(std::numbers::pi * (g - a1) / (b1 - a1));
        else
            m = 0.5 + 0.5 * std::cos(std::numbers::pi * (g - a2) / (b2 - a2));
        magnitude[i] = float(m);
    }
}

// An n above the limit leaves everything as it was. Without force, a convolver that still fits is
// kept and only given the new kernel; with force, each one is built anew. It allocates, so it does
// not belong on the audio thread.
void Crossover::Configure(int bandCount, int n, const float* frequencies, float rate, float steepness, float beta,
                          bool force)
{
    if (n > kMaxKernelLength)
        return;
    bandCount = std::max(1, bandCount);
    if (bandCount != bandCount_)
        ResizeBands(bandCount);
    // A steepness of 1 or more gives w = 0, a hard edge; 0 gives w = 1, ramps of full width.
    const double w = 1.0 - std::min(1.0f, steepness);
    if (bandCount < 2 || n < 2) {
        latency_ = 0;
        return;
    }
    kernelLength_ = n;

    const int k = bandCount - 1;
    std::vector<double> logFrequencies(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i)
        logFrequencies[size_t(i)] = std::log(double(std::max(kFrequencyFloor, frequencies[i])));
    const bool firstAtZero = std::max(kFrequencyFloor, frequencies[0]) <= kFrequencyFloor;
    // The partition order is the rounded log2 of the block: 512 gives 9. A block below 1 counts as
    // order 0.
    const int order = maxBlock >= 1 ? int(Math::Round(float(std::log2(double(maxBlock))))) : 0;
    const int32_t roundedRate = int32_t(Math::Round(rate));

    std::vector<float> magnitude(size_t(n / 2 + 1));
    for (int d = 0; d < k; ++d) {
        DesignBandMagnitude(d, n, logFrequencies, double(rate), w, firstAtZero, magnitude.data());
        std::vector<float> kernel(size_t(n), 0.0f);
        fir_->AddRealSizePair(n);
        fir_->Design(magnitude.data(), n, beta, kernel.data(), nullptr, 0);
        const float* kernelPointer[1] = {kernel.data()};

        if (engine_ == kEnginePartConvNoLock) {
            auto& conv = uniformConvolvers_[size_t(d)];
            // With no channels an existing convolver is kept as it is, and no kernel is loaded
            // below.
            const bool keep = !force && conv &&
                              (channels == 0 || (conv->GetChannels() == channels && roundedRate == setting &&
                                                 conv->GetPartitionOrder() == order));
            if (!keep)
                conv = std::make_shared<PartConvNoLock>(n, channels, 1, order, order, nullptr, nullptr, false);
            if (channels != 0)
                conv->SetKernel(n, kernelPointer, !force, false);
        } else {
            auto& conv = stagedConvolvers_[size_t(d)];
            const bool keep = !force && conv &&
                              (channels == 0 || (conv->GetChannels() == channels && roundedRate == setting &&
                                                 conv->GetMaxBlock() == maxBlock));
            if (!keep) {
                conv = std::make_shared<PartConv>();
                conv->Prepare(channels, setting, maxBlock);
            }
            if (channels != 0)
                conv->SetKernel(kernelPointer, n, 1);
            // The input of a block is transformed once, by band 0, for all bands.
            if (d == 0)
                conv->SetKeepInputSpectra(true);
            else
                conv->SetSharedInput(stagedConvolvers_[0].get());
        }
        kernels_[size_t(d)] = std::move(kernel);
    }
    // Only the chosen engine's convolvers stay.
    if (engine_ == kEnginePartConvNoLock)
        std::fill(stagedConvolvers_.begin(), stagedConvolvers_.end(), nullptr);
    else
        std::fill(uniformConvolvers_.begin(), uniformConvolvers_.end(), nullptr);

    // For n = 1024 the history is 1023 / 2 = 511 frames, equal to latency_ = 512 - 1, so the line
    // delays the input by the reported latency before the bands are subtracted.
    const uint32_t history = uint32_t((n - 1) / 2);
    // A new channel count needs a new delay line too, or the last band would read
    // channels the line does not have.
    if (delay_.GetBlock() != uint32_t(std::max(0, maxBlock)) || delay_.GetHistory() != history ||
        delay_.GetChannelCount() != channels)
        delay_.Configure(channels, setting, uint32_t(std::max(0, maxBlock)), history, true);
    latency_ = n / 2 - 1;
}

// Each channel's target buffer receives all bands one after another and must hold bandCount_ *
// frames samples: with 3 bands of 256 frames, band 2 starts at 512. Without a separate output this
// space is the input buffer itself.
void Crossover::Process(float* const* input, int32_t frames, float* const* output)
{
    if (frames <= 0 || !input)
        return;
    const bool inPlace = !output || output == input;
    float* const* target = inPlace ? input : output;
    if (bandCount_ <= 1) {
        if (!inPlace)
            for (int j = 0; j < channels; ++j)
                Util::VecMath::Copy(frames, input[j], output[j]);
        return;
    }
    // Must come before the tables are filled: a larger block can lead to Prepare, which sets every
    // pointer back to null.
    AudioProcessor::Process(input, frames, output);
    for (int b = 0; b < bandCount_; ++b) {
        for (int j = 0; j < channels; ++j)
            channelPointers_[size_t(b * channels + j)] = target[j] + b * frames;
        bandPointers_[size_t(b)] = channelPointers_.data() + b * channels;
    }
    Split(input, frames, bandPointers_.data(), inPlace);
}

// outputs is a flat list, channel j of band b at b * channels + j, each written from offset on.
// The outputs must not overlap the input, since Split takes no copy here and reads the input again
// for each band.
void Crossover::SplitBands(float* const* input, int frames, float* const* outputs, int offset)
{
    if (frames <= 0 || !input || !outputs)
        return;
    AudioProcessor::Process(input, frames, nullptr);
    for (int b = 0; b < bandCount_; ++b) {
        for (int j = 0; j < channels; ++j)
            channelPointers_[size_t(b * channels + j)] = outputs[b * channels + j] + offset;
        bandPointers_[size_t(b)] = channelPointers_.data() + b * channels;
    }
    if (bandCount_ <= 1)
        PassThrough(input, frames, bandPointers_.data());
    else
        Split(input, frames, bandPointers_.data(), false);
}

// bands must hold bandCount_ elements, each with at least our channel count and room for frames
// samples from start on.
void Crossover::SplitBandsTo(float* const* input, int frames, DataTail* bands, int start)
{
    if (frames <= 0 || !input || !bands)
        return;
    AudioProcessor::Process(input, frames, nullptr);
    for (int b = 0; b < bandCount_; ++b) {
        for (int j = 0; j < channels; ++j)
            channelPointers_[size_t(b * channels + j)] = bands[b].GetChannel(j) + start;
        bandPointers_[size_t(b)] = channelPointers_.data() + b * channels;
    }
    if (bandCount_ <= 1)
        PassThrough(input, frames, bandPointers_.data());
    else
        Split(input, frames, bandPointers_.data(), false);
}

void Crossover::PassThrough(float* const* input, int frames, float* const* const* bandOutputs)
{
    // One band has no filter and no delay line: it is the input itself.
    for (int j = 0; j < channels; ++j)
        Util::VecMath::Copy(frames, input[j], bandOutputs[0][j]);
}

void Crossover::Split(float* const* input, int frames, float* const* const* bandOutputs, bool inPlace)
{
    float* const* source = input;
    if (inPlace) {
        inputCopy_.Append(input, uint32_t(frames));
        source = inputCopy_.GetChannels();
    }
    // Has to happen before the bands are written: in place, band 0 lands on the input samples.
    delay_.Append(input, uint32_t(frames));

    const int k = bandCount_ - 1;
    // Ascending order matters for the staged engine, where the later bands reuse the input spectra
    // that band 0 has just made.
    for (int b = 0; b < k; ++b) {
        if (engine_ == kEnginePartConvNoLock) {
            if (PartConvNoLock* conv = uniformConvolvers_[size_t(b)].get())
                conv->Process(frames, source, bandOutputs[b]);
        } else if (PartConv* conv = stagedConvolvers_[size_t(b)].get()) {
            conv->Process(source, frames, bandOutputs[b]);
        }
    }
    if (inPlace)
        inputCopy_.Advance(uint32_t(frames));

    // The last band is what the others leave of the delayed input, so the bands sum to
    // it exactly.
    for (int j = 0; j < channels; ++j) {
        float* last = bandOutputs[k][j];
        Util::VecMath::Copy(frames, delay_.GetChannel(j), last);
        for (int b = 0; b < k; ++b) {
            const float* band = bandOutputs[b][j];
            for (int i = 0; i < frames; ++i)
                last[i] -= band[i];
        }
    }
    delay_.Advance(uint32_t(frames));
}

// Carries over the running signal state, not the kernels. It returns false before touching
// anything when engine or band count differ or either side has staged convolvers; the caller must
// then manage without the transfer.
bool Crossover::CopyStateFrom(const Crossover& other)
{
    if (this == &other)
        return true;
    auto staged = [](const Crossover& c) {
        return std::any_of(c.stagedConvolvers_.begin(), c.stagedConvolvers_.end(),
                           [](const auto& conv) { return conv != nullptr; });
    };
    if (engine_ != other.engine_ || bandCount_ != other.bandCount_ ||
        uniformConvolvers_.size() != other.uniformConvolvers_.size() || staged(*this) || staged(other))
        return false;
    for (size_t b = 0; b < uniformConvolvers_.size(); ++b)
        if (uniformConvolvers_[b] && other.uniformConvolvers_[b])
            uniformConvolvers_[b]->CopyStateFrom(*other.uniformConvolvers_[b]);
    inputCopy_.CopyStateFrom(other.inputCopy_);
    delay_.CopyStateFrom(other.delay_);
    return true;
}

// Clears the signal history of both engines and both buffers; kernels_, latency_ and the band
// layout stay, so processing can go on without a new Configure.
void Crossover::Reset()
{
    for (const auto& conv : uniformConvolvers_)
        if (conv)
            conv->Reset();
    for (const auto& conv : stagedConvolvers_)
        if (conv)
            conv->Reset();
    delay_.Fill(0.0f);
    inputCopy_.Fill(0.0f);
}

} // namespace DSP
