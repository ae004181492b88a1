/*
 * Convolves channels with kernels cut into equal partitions of B frames, without added delay and
 * for any call length. Run splits a call at block boundaries: new frames pass through the first
 * partition at once, while a completed block is transformed into the delay line and multiplied
 * with the remaining partitions, whose result lands in the overlap buffers ahead of time. Output
 * is read from those buffers. Transforms and scratch memory come from the pools given to the
 * constructor or from the object's own.
 */
#include "dsp/blocks/PartConvNoLock.h"

#include "dsp/blocks/ProcessingPools.h"

#include "kvbase/util/vecmath/FFTPool.h"
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <vector>

namespace DSP {

namespace {

// 2B-point transforms must stay within what the FFT layer plans.
constexpr int kMaxPartitionOrder = Platform::FFT::kMaxRealOrder - 1;

using Util::VecMath::ComplexFloat;

ComplexFloat* Bins(float* p)
{
    return reinterpret_cast<ComplexFloat*>(p);
}

const ComplexFloat* Bins(const float* p)
{
    return reinterpret_cast<const ComplexFloat*>(p);
}

} // namespace

PartConvNoLock::PartConvNoLock(int kernelLength, int channels, int outputs, int smallestOrder, int largestOrder,
                               ProcessingMemoryPool* memoryPool, ProcessingFFTPool* fftPool, bool useHostPools)
    : kernelLength_(std::max(1, kernelLength)), channels_(std::max(0, channels)), outputs_(std::max(1, outputs)),
      smallestOrder_(smallestOrder), largestOrder_(largestOrder), memoryPool_(memoryPool), fftPool_(fftPool),
      useHostPools_(useHostPools), localPool_(std::make_unique<Util::FFTPool>("PartConvNoLockLocalFFTPool"))
{
    Build();
}

PartConvNoLock::PartConvNoLock(const PartConvNoLock& other)
    : localPool_(std::make_unique<Util::FFTPool>("PartConvNoLockLocalFFTPool"))
{
    *this = other;
}

// Takes over the audio state only; the kernel spectra stay. slot_ and position_ index the copied
// buffers and so travel with them, which needs the same block size, partition count and channel
// layout on both sides.
void PartConvNoLock::CopyStateFrom(const PartConvNoLock& other)
{
    if (this == &other)
        return;
    rings_.CopyValuesFrom(other.rings_);
    overlaps_.CopyValuesFrom(other.overlaps_);
    accumulators_.CopyValuesFrom(other.accumulators_);
    delayLines_.CopyValuesFrom(other.delayLines_);
    slot_ = other.slot_;
    position_ = other.position_;
}

PartConvNoLock& PartConvNoLock::operator=(const PartConvNoLock& other)
{
    if (this == &other)
        return *this;
    kernelLength_ = other.kernelLength_;
    channels_ = other.channels_;
    outputs_ = other.outputs_;
    smallestOrder_ = other.smallestOrder_;
    largestOrder_ = other.largestOrder_;
    order_ = other.order_;
    blockSize_ = other.blockSize_;
    stride_ = other.stride_;
    memoryPool_ = other.memoryPool_;
    fftPool_ = other.fftPool_;
    useHostPools_ = other.useHostPools_;
    partitions_ = other.partitions_;
    tailCount_ = other.tailCount_;
    kernelSpectra_ = other.kernelSpectra_;
    rings_ = other.rings_;
    overlaps_ = other.overlaps_;
    accumulators_ = other.accumulators_;
    delayLines_ = other.delayLines_;
    slot_ = other.slot_;
    position_ = other.position_;
    scratchTime_ = other.scratchTime_;
    scratchSpectrum_ = other.scratchSpectrum_;
    // setup_ may belong to the other object's localPool_, so it is looked up again instead of
    // copied.
    ResolveSetup();
    return *this;
}

PartConvNoLock::~PartConvNoLock() = default;

void PartConvNoLock::ResolveSetup()
{
    // Partitions of 2^order_ frames need transforms of twice that length. The condition below has
    // to match the one in WorkBuffer, since setup and work buffer are used together.
    const int order = order_ + 1;
    if (fftPool_ && useHostPools_) {
        fftPool_->PrepareFFT(uint32_t(order));
        setup_ = fftPool_->GetFFT(uint32_t(order));
    } else {
        localPool_->Prepare(order);
        setup_ = localPool_->Get(order);
    }
}

uint8_t* PartConvNoLock::WorkBuffer() const
{
    return fftPool_ && useHostPools_ ? fftPool_->GetFFTWorkBuffer() : localPool_->GetWorkBuffer();
}

void PartConvNoLock::Build()
{
    order_ = std::clamp(smallestOrder_, 0, kMaxPartitionOrder);
    blockSize_ = 1 << order_;
    stride_ = AlignedSpectrumStride(2 * blockSize_);
    position_ = 0;
    slot_ = 0;
    rings_.Resize(channels_ * blockSize_);
    overlaps_.Resize(channels_ * outputs_ * 2 * blockSize_);
    if (memoryPool_) {
        scratchTime_.Resize(0);
        scratchSpectrum_.Resize(0);
        // Time and spectrum scratch, plus room to align each.
        memoryPool_->ReserveScratch(uint32_t((2 * blockSize_ + stride_) * sizeof(float) + 128));
    } else {
        scratchTime_.Resize(2 * blockSize_);
        scratchSpectrum_.Resize(stride_);
    }
    ResolveSetup();

    // Identity kernel: one tap of 1 for every output.
    std::vector<float> one(1, 1.0f);
    std::vector<const float*> kernels(size_t(outputs_), one.data());
    // The instance starts with one tap whatever length the constructor was given; SetKernel brings
    // in the real length and repartitions.
    kernelLength_ = 1;
    Repartition();
    LoadKernel(1, kernels.data(), false);
    Reset();
}

void PartConvNoLock::Repartition()
{
    // Rounded up: 1000 taps at B = 256 give 4 partitions, one for the head and 3 for the tail. A
    // kernel within one block has no tail and hence an empty delay line.
    partitions_ = std::max(1, int((int64_t(kernelLength_) + blockSize_ - 1) / blockSize_));
    tailCount_ = partitions_ - 1;
    kernelSpectra_.Resize(outputs_ * partitions_ * stride_);
    delayLines_.Resize(channels_ * tailCount_ * stride_);
    accumulators_.Resize(channels_ * outputs_ * stride_);
    slot_ = 0;
}

void PartConvNoLock::SetKernel(int length, const float* const* kernels, bool keepState, bool useHostPools)
{
    length = std::max(1, length);
    // A new length may change the partition count and with it the delay line, so the history is
    // dropped even if keepState asks for it. With the same length only the spectra are replaced
    // and the state can run on.
    if (length != kernelLength_) {
        kernelLength_ = length;
        Repartition();
        keepState = false;
    }
    LoadKernel(length, kernels, useHostPools);
    if (!keepState)
        Reset();
}

void PartConvNoLock::LoadKernel(int length, const float* const* kernels, bool useHostPools)
{
    const int points = 2 * blockSize_;
    const int order = order_ + 1;
    const bool hostFft = fftPool_ && useHostPools;
    const bool hostScratch = memoryPool_ && useHostPools;

    float* time = nullptr;
    AlignedFloats heapTime;
    const uint32_t scratchBytes = uint32_t(points * sizeof(float));
    if (hostScratch)
        time = static_cast<float*>(memoryPool_->AllocateScratch(scratchBytes));
    else if (!memoryPool_)
        time = scratchTime_.Data();
    else {
        // With a memory pool present scratchTime_ is empty, so a load that may not use the pool
        // allocates for itself.
        heapTime.Resize(points);
        time = heapTime.Data();
    }

    std::unique_ptr<Util::FFTPool> tempPool;
    IPP::FFTState_Float* setup = nullptr;
    uint8_t* work = nullptr;
    if (hostFft) {
        setup = fftPool_->GetFFT(uint32_t(order));
        work = fftPool_->GetFFTWorkBuffer();
    } else {
        // A pool made for this load brings its own work buffer, apart from the one Run uses.
        tempPool = std::make_unique<Util::FFTPool>("TempPartConvFFTPool");
        tempPool->Prepare(order);
        setup = tempPool->Get(order);
        work = tempPool->GetWorkBuffer();
    }

    for (int o = 0; o < outputs_; ++o) {
        for (int i = 0; i < partitions_; ++i) {
            Util::VecMath::Zero(points, time);
            const int first = i * blockSize_;
            const int count = std::min(length, first + blockSize_) - first;
            // A null kernel leaves zeros here, which makes that output silent.
            if (kernels && kernels[o] && count > 0)
                Util::VecMath::Copy(count, kernels[o] + first, time);
            Util::VecMath::RealFFTForward(setup, time, KernelSpectrum(o, i), work);
        }
    }

    if (hostScratch)
        memoryPool_->ReleaseScratch(time, scratchBytes);
}

void PartConvNoLock::Reset()
{
    rings_.Zero();
    overlaps_.Zero();
    delayLines_.Zero();
    accumulators_.Zero();
    position_ = 0;
    slot_ = 0;
}

void PartConvNoLock::Process(int n, const float* const* in, float* const* out)
{
    // One output array: further outputs keep their state running but are not written.
    float* const* outputs[1] = {out};
    Run(n, in, outputs, 1, false);
}

void PartConvNoLock::ProcessBlock(int n, const float* const* in, float* const* const* out, bool accumulate)
{
    Run(n, in, out, outputs_, accumulate);
}

void PartConvNoLock::Run(int n, const float* const* in, float* const* const* out, int written, bool accumulate)
{
    if (n <= 0 || channels_ == 0)
        return;
    const int b = blockSize_;
    const int points = 2 * b;
    const int bins = b + 1;

    float* time = scratchTime_.Data();
    float* spectrum = scratchSpectrum_.Data();
    const uint32_t timeBytes = uint32_t(points * sizeof(float));
    const uint32_t spectrumBytes = uint32_t(stride_ * sizeof(float));
    if (memoryPool_) {
        time = static_cast<float*>(memoryPool_->AllocateScratch(timeBytes));
        spectrum = static_cast<float*>(memoryPool_->AllocateScratch(spectrumBytes));
    }
    uint8_t* work = WorkBuffer();

    for (int done = 0; done < n;) {
        const int p = position_;
        // With B = 4, position_ = 3 and n = 6 the chunks are 1, 4 and 1 frames long, and the first
        // two each complete a block.
        const int chunk = std::min(n - done, b - p);
        // Every channel's chunk is copied before any output of it is written, and later steps read
        // the copy, so out may be the input arrays.
        for (int j = 0; j < channels_; ++j)
            Util::VecMath::Copy(chunk, in[j] + done, Ring(j) + p);

        // Head partition: the new frames at once, so nothing waits for the block to fill.
        for (int j = 0; j < channels_; ++j) {
            // Each chunk costs a full 2B-point transform per channel and an inverse per output,
            // however few frames it has.
            Util::VecMath::Copy(chunk, Ring(j) + p, time);
            Util::VecMath::Zero(points - chunk, time + chunk);
            Util::VecMath::RealFFTForward(setup_, time, spectrum, work);
            for (int o = 0; o < outputs_; ++o) {
                // The accumulator is free between tail updates: it holds the product here.
                float* product = Accumulator(j, o);
                Util::VecMath::Mul(bins, Bins(spectrum), Bins(KernelSpectrum(o, 0)), Bins(product));
                Util::VecMath::RealFFTInverse(setup_, product, time, work);
                float* overlap = Overlap(j, o);
                // The chunk began at frame p, so its result is added from p on. It is shorter than
                // chunk + B, and p + chunk does not exceed B, so it ends within the 2B frames;
                // what is cut off is padding.
                Util::VecMath::AddInPlace(points - p, time, overlap + p);
                if (o >= written)
                    continue;
                // Frames p to p + chunk are final now: the tail was added when the block began,
                // and later input reaches only later frames.
                if (accumulate)
                    Util::VecMath::AddInPlace(chunk, overlap + p, out[o][j] + done);
                else
                    Util::VecMath::Copy(chunk, overlap + p, out[o][j] + done);
            }
        }

        position_ += chunk;
        done += chunk;
        if (position_ < b)
            continue;

        position_ = 0;
        for (int j = 0; j < channels_; ++j)
            for (int o = 0; o < outputs_; ++o) {
                float* overlap = Overlap(j, o);
                // The second half becomes the current block. This precedes the tail update because
                // partition 1 is delayed by B, so its result starts exactly at the new block's
                // first frame.
                Util::VecMath::Copy(b, overlap + b, overlap);
                Util::VecMath::Zero(b, overlap + b);
            }
        if (tailCount_ == 0)
            continue;

        // Tail partitions: the block just completed meets partition 1, the oldest one
        // partition F; together they cover the next 2B output frames.
        const int f = tailCount_;
        for (int j = 0; j < channels_; ++j) {
            Util::VecMath::Copy(b, Ring(j), time);
            Util::VecMath::Zero(b, time + b);
            Util::VecMath::RealFFTForward(setup_, time, DelaySlot(j, slot_), work);
            for (int o = 0; o < outputs_; ++o) {
                float* accumulator = Accumulator(j, o);
                for (int k = 0; k < f; ++k) {
                    // slot_ holds the newest block and the slot after it the oldest. With F = 3
                    // and slot_ = 0, slot 1 meets partition 3, slot 2 partition 2 and slot 0
                    // partition 1.
                    const float* input = DelaySlot(j, (slot_ + k + 1) % f);
                    const float* kernel = KernelSpectrum(o, f - k);
                    if (k == 0)
                        Util::VecMath::Mul(bins, Bins(input), Bins(kernel), Bins(accumulator));
                    else
                        Util::VecMath::AddProduct(bins, Bins(input), Bins(kernel), Bins(accumulator));
                }
                Util::VecMath::RealFFTInverse(setup_, accumulator, time, work);
                Util::VecMath::AddInPlace(points, time, Overlap(j, o));
            }
        }
        slot_ = (slot_ + 1) % f;
    }

    if (memoryPool_) {
        memoryPool_->ReleaseScratch(spectrum, spectrumBytes);
        memoryPool_->ReleaseScratch(time, timeBytes);
    }
}

} // namespace DSP
