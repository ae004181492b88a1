/*
 * Convolves audio with a long kernel split over stages whose block size doubles from one to the
 * next. Each call runs the head of the kernel on the current block and gathers input until the
 * nested stage has a block of double length; that stage's result waits in an accumulator and is
 * added to the head's output. The outermost stage also counts calls, to decide when the deepest
 * stage advances its work. A new layout passes through Free, Build and LoadKernel in that order
 * and starts silent.
 */
#include "dsp/blocks/PartConv.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP {

namespace {

using Util::VecMath::ComplexFloat;

ComplexFloat* Bins(float* p)
{
    return reinterpret_cast<ComplexFloat*>(p);
}

const ComplexFloat* Bins(const float* p)
{
    return reinterpret_cast<const ComplexFloat*>(p);
}

// Smallest power of two, from 2, not below n.
int PowerOfTwoFrom2(int64_t n)
{
    int64_t p = 2;
    while (p < n)
        p *= 2;
    return int(p);
}

} // namespace

PartConv::PartConv()
{
    maxBlock = 4096;
}

PartConv::PartConv(const PartConv& other) : AudioProcessor(other)
{
    *this = other;
}

// Deep copy: nested stages are cloned recursively, while raw pointers into the source's objects
// are cleared or found again in the copy, so neither convolver reaches into the other.
PartConv& PartConv::operator=(const PartConv& other)
{
    if (this == &other)
        return *this;
    AudioProcessor::operator=(other);
    kernels_ = other.kernels_;
    ownLength_ = other.ownLength_;
    outputs_ = other.outputs_;
    partitions_ = other.partitions_;
    delayLength_ = other.delayLength_;
    partitionSize_ = other.partitionSize_;
    fftSize_ = other.fftSize_;
    stride_ = other.stride_;
    writeIndex_ = other.writeIndex_;
    overlapLength_ = other.overlapLength_;
    partitioned_ = other.partitioned_;
    nested_ = other.nested_ ? std::make_unique<PartConv>(*other.nested_) : nullptr;
    kernelLength_ = other.kernelLength_;
    headMultiplier_ = other.headMultiplier_;
    inputAccumulator_.CopyFrom(other.inputAccumulator_);
    nestedOutput_.CopyFrom(other.nestedOutput_);
    fft_.Assign(other.fft_);
    time_ = other.time_;
    spectrum_ = other.spectrum_;
    delayLines_ = other.delayLines_;
    overlaps_ = other.overlaps_;
    partitionSpectra_ = other.partitionSpectra_;
    pointers_.assign(other.pointers_.size(), nullptr);
    keepInputSpectra_ = other.keepInputSpectra_;
    keptSpectra_ = other.keptSpectra_;
    keptChannels_ = other.keptChannels_;
    keptChunks_ = other.keptChunks_;
    sharedInput_ = false;
    sharedSource_ = nullptr;
    topLevel_ = other.topLevel_;
    skipOnce_ = other.skipOnce_;
    blockCounter_ = other.blockCounter_;
    progress_ = other.progress_;
    savedBlocks_ = other.savedBlocks_;
    accumulatedSpectra_ = other.accumulatedSpectra_;
    // A pending block's output lives in the parent's accumulator: the parent re-points it.
    pendingOutput_.assign(other.pendingOutput_.size(), nullptr);
    WireNestedOutput();
    deepest_ = nullptr;
    period_ = 1;
    deepestPartitions_ = 0;
    if (topLevel_ && nested_)
        FindDeepestStage();
    return *this;
}

PartConv::~PartConv() = default;

// Only a stage without further nesting can hold a block that was handed over but not finished,
// which shows as progress_ beyond its partition count. Its result belongs at the front of this
// stage's nestedOutput_, the place Process passes to SpreadStep.
void PartConv::WireNestedOutput()
{
    if (!nested_ || nested_->nested_ || nested_->progress_ <= nested_->partitions_)
        return;
    for (int c = 0; c < int(nested_->pendingOutput_.size()) && c < nestedOutput_.GetChannelCount(); ++c)
        nested_->pendingOutput_[size_t(c)] = nestedOutput_.GetChannel(c);
}

void PartConv::Prepare(int32_t newChannels, int32_t rate, int32_t blockSize)
{
    newChannels = std::max(0, newChannels);
    blockSize = std::max(1, blockSize);
    // With the same layout, clearing the audio state is enough. fftSize_ is 0 before the first
    // Build and after Free, which forces the full path.
    if (newChannels == channels && rate == setting && blockSize == maxBlock && fftSize_ > 0) {
        Reset();
        return;
    }
    Free(true);
    AudioProcessor::Prepare(newChannels, rate, blockSize);
    Build();
    SetKeepInputSpectra(keepInputSpectra_);
}

void PartConv::Free(bool keepKernels)
{
    nested_.reset();
    deepest_ = nullptr;
    period_ = 1;
    deepestPartitions_ = 0;
    inputAccumulator_.Configure(0, setting, 0, 0, true);
    nestedOutput_.Configure(0, setting, 0, 0, true);
    fft_.FreeState();
    fftSize_ = 0;
    time_.Resize(0);
    spectrum_.Resize(0);
    delayLines_.Resize(0);
    overlaps_.Resize(0);
    partitionSpectra_.Resize(0);
    keptSpectra_.Resize(0);
    keptChannels_ = 0;
    keptChunks_ = 0;
    savedBlocks_.Resize(0);
    accumulatedSpectra_.Resize(0);
    pendingOutput_.clear();
    pointers_.clear();
    if (!keepKernels)
        kernels_.clear();
    headMultiplier_ = 2;
}

// Example with B = 512 and 6000 taps: this stage keeps 512 taps and passes 5488 to a stage of
// 1024. That one keeps 2048 taps in two partitions and passes 3440 to a stage of 2048, which is
// the last because 3440 does not exceed 4 x 2048.
void PartConv::Build()
{
    const int b = maxBlock;
    const int64_t k = kernelLength_;
    headMultiplier_ = 2;
    // A head of B taps instead of 2B is chosen only where the rest, above 8B, makes the next stage
    // nest in turn. The parent of the deepest stage therefore has a head of 2B, and this extra
    // block is what lets the deepest result arrive one call later.
    if (8 * b <= kStageLimit && k - b > 8 * b)
        headMultiplier_ = 1;
    const int h = headMultiplier_;

    if (b > 0 && 4 * b <= kStageLimit && k > 4 * b) {
        // Prepared while its kernel is still the default single tap. The real length comes with
        // SetKernel in LoadKernel, which builds the stage again and may add further ones.
        nested_ = std::make_unique<PartConv>();
        nested_->topLevel_ = false;
        nested_->Prepare(channels, setting, 2 * b);
        ownLength_ = h * b;
        inputAccumulator_.Configure(channels, setting, uint32_t(2 * b), 0, true);
        inputAccumulator_.SetFill(0);
        nestedOutput_.Configure(channels, setting, uint32_t(b), uint32_t(h * b), true);
        nestedOutput_.SetFill(uint32_t((h + 1) * b));
    } else {
        ownLength_ = int(k);
    }

    if (ownLength_ > b) {
        partitioned_ = true;
        partitionSize_ = b;
        fftSize_ = PowerOfTwoFrom2(2 * int64_t(b));
        // Rounded up, so the last partition may be short: 1800 taps at B = 480 give four
        // partitions, the last with 360 taps. The transform has 1024 points and the overlap 544
        // frames.
        partitions_ = int((ownLength_ + int64_t(b) - 1) / b);
        overlapLength_ = fftSize_ - b;
    } else {
        partitioned_ = false;
        partitionSize_ = ownLength_;
        fftSize_ = PowerOfTwoFrom2(2 * int64_t(ownLength_));
        partitions_ = 1;
        overlapLength_ = ownLength_ + b;
    }
    delayLength_ = partitions_;
    writeIndex_ = 0;

    fft_.SetSize(fftSize_);
    stride_ = AlignedSpectrumStride(fftSize_);
    time_.Resize(fftSize_);
    spectrum_.Resize(stride_);
    if (!nested_) {
        savedBlocks_.Resize(channels * stride_);
        accumulatedSpectra_.Resize(channels * stride_);
        pendingOutput_.assign(size_t(channels), nullptr);
    }
    delayLines_.Resize(channels * delayLength_ * stride_);
    overlaps_.Resize(channels * overlapLength_);
    partitionSpectra_.Resize(outputs_ * partitions_ * stride_);
    pointers_.assign(size_t(std::max(channels, outputs_)), nullptr);

    if (!kernels_.empty())
        LoadKernel();
    else if (topLevel_ && nested_)
        FindDeepestStage();
    Reset();
}

void PartConv::LoadKernel()
{
    const int segment = partitioned_ ? partitionSize_ : ownLength_;
    for (int o = 0; o < outputs_ && o < int(kernels_.size()); ++o) {
        for (int j = 0; j < partitions_; ++j) {
            time_.Zero();
            const int first = j * segment;
            const int count = std::min(first + segment, ownLength_) - first;
            if (count > 0)
                Util::VecMath::Copy(count, kernels_[size_t(o)].Data() + first, time_.Data());
            fft_.Forward(time_.Data(), PartitionSpectrum(o, j));
        }
    }
    if (nested_) {
        const int offset = headMultiplier_ * maxBlock;
        std::vector<const float*> rest(kernels_.size());
        for (size_t o = 0; o < kernels_.size(); ++o)
            rest[o] = kernels_[o].Data() + offset;
        // An unchanged length only reloads the nested spectra; otherwise the nested stage is
        // rebuilt. The depth of the chain is settled only after this, so the search for the
        // deepest stage comes last.
        nested_->SetKernel(rest.data(), kernelLength_ - offset, outputs_);
    }
    if (topLevel_ && nested_)
        FindDeepestStage();
}

void PartConv::FindDeepestStage()
{
    PartConv* stage = this;
    int levels = 0;
    while (stage->nested_) {
        stage = stage->nested_.get();
        ++levels;
    }
    deepest_ = levels > 0 ? stage : nullptr;
    period_ = 1 << levels;
    deepestPartitions_ = stage->partitions_;
}

void PartConv::SetKernel(const float* const* kernels, int length, int outputs)
{
    length = std::max(1, length);
    outputs = std::max(1, outputs);
    if (length != kernelLength_ || outputs != outputs_ || kernels_.empty()) {
        Free(false);
        kernelLength_ = length;
        outputs_ = outputs;
        kernels_.assign(size_t(outputs), AlignedFloats());
        for (int o = 0; o < outputs; ++o) {
            kernels_[size_t(o)].Resize(length);
            if (kernels && kernels[o])
                Util::VecMath::Copy(length, kernels[o], kernels_[size_t(o)].Data());
        }
        Build(); // loads the kernel
    } else {
        // Same layout: the audio state runs on. A null entry keeps that output's previous taps,
        // and products already accumulated for the deepest stage's current block stay from the old
        // kernel.
        for (int o = 0; o < outputs; ++o)
            if (kernels && kernels[o])
                Util::VecMath::Copy(length, kernels[o], kernels_[size_t(o)].Data());
        LoadKernel();
    }
    ResizeKeptSpectra();
}

void PartConv::SetKeepInputSpectra(bool keep)
{
    keepInputSpectra_ = keep;
    ResizeKeptSpectra();
}

void PartConv::ResizeKeptSpectra()
{
    if (!keepInputSpectra_ || channels <= 0 || fftSize_ <= 0 || partitioned_)
        return;
    // New frames per transform; at least ownLength_, so never 0. With 100 taps and B = 512 the
    // transform has 256 points, hop is 156 and a block takes 4 spectra, the last for 44 frames.
    const int hop = fftSize_ - ownLength_;
    const int chunks = (maxBlock + hop - 1) / hop;
    if (keptChannels_ != channels || keptSpectra_.Size() < channels * chunks * stride_) {
        keptSpectra_.Resize(channels * chunks * stride_);
        keptChannels_ = channels;
    }
    keptChunks_ = chunks;
}

void PartConv::SetSharedInput(const PartConv* source)
{
    sharedSource_ = source;
    sharedInput_ = source != nullptr && source != this;
}

// Kept spectra fit only if both heads cut the input into the same hops with the same padding. This
// is asked on each call because either side may have been rebuilt since SetSharedInput.
bool PartConv::CanShareInputOf(const PartConv& source, int n) const
{
    return source.keepInputSpectra_ && !source.partitioned_ && !partitioned_ && source.fftSize_ == fftSize_ &&
           source.ownLength_ == ownLength_ && source.stride_ == stride_ && source.keptChannels_ >= channels &&
           source.keptChunks_ * int64_t(fftSize_ - ownLength_) >= n;
}

void PartConv::Reset()
{
    overlaps_.Zero();
    delayLines_.Zero();
    writeIndex_ = 0;
    if (nested_) {
        inputAccumulator_.Fill(0.0f);
        inputAccumulator_.SetFill(0);
        nestedOutput_.Fill(0.0f);
        nestedOutput_.SetFill(0);
        nested_->Reset();
    }
    skipOnce_ = true;
    blockCounter_ = 0;
    progress_ = 1;
    std::fill(pendingOutput_.begin(), pendingOutput_.end(), nullptr);
}

void PartConv::RunSchedule()
{
    PartConv* q = deepest_;
    if (!q)
        return;
    const int b = deepestPartitions_;
    const int c = q->progress_;
    const int k = blockCounter_;
    const int period = period_;
    // Call 0 is left out, as are the calls at the middle and the end of the period, in which the
    // deepest stage's parent runs a block; period - 3 calls remain. A period of 2 never gets here,
    // since k + 1 is a multiple of 1.
    if (c < b && k > 0 && (k + 1) % (period / 2) != 0) {
        // Older partitions of the deepest stage, a share per block.
        q->SpreadStep(nullptr, 0, nullptr, std::min(b, b / (period - 3) + c + 1));
    } else if (k == 0 && q->headMultiplier_ == 2) {
        // Finish the block handed over at the end of the last period; after a reset
        // nothing has been handed over yet.
        if (skipOnce_)
            skipOnce_ = false;
        else
            q->SpreadStep(nullptr, 0, nullptr, b + 3);
    }
    blockCounter_ = (k + 1) % period;
}

// Resumable convolution of one block. With p partitions, progress_ below p is the next older
// partition to multiply; p means all of those are in, p + 1 that the new block is saved, p + 2
// that its spectrum is complete. Work continues while progress_ is below budget, so p + 1 stops
// after saving the block and p + 3 runs through to the output.
void PartConv::SpreadStep(float* const* input, int n, float* const* output, int budget)
{
    const int p = partitions_;
    const int bins = fftSize_ / 2 + 1;
    if (progress_ <= 1) {
        if (input) {
            AudioProcessor::Process(input, n, output);
            if (n != maxBlock)
                Prepare(channels, setting, n);
        }
        accumulatedSpectra_.Zero();
        progress_ = 1;
    }
    if (progress_ < p) {
        const int end = std::min(p, budget);
        for (int c = 0; c < channels; ++c) {
            const int o = KernelFor(c);
            float* acc = accumulatedSpectra_.Data() + c * stride_;
            // Older partitions meet blocks already in the delay line, so they can be multiplied
            // before the new block arrives. The block j places back lies at writeIndex_ + j, and
            // slot writeIndex_ waits for the new one.
            for (int j = progress_; j < end; ++j)
                Util::VecMath::AddProduct(bins, Bins(DelaySlot(c, (j + writeIndex_) % p)),
                                          Bins(PartitionSpectrum(o, j)), Bins(acc));
        }
        progress_ = std::max(progress_, end);
    }
    // Only a handed-over block moves on to the newest partition.
    if (progress_ == p && budget > p && input) {
        for (int c = 0; c < channels; ++c) {
            pendingOutput_[size_t(c)] = output ? output[c] : input[c];
            // The parent refills its input accumulator from the next call on, so the later
            // transform needs a copy.
            float* saved = savedBlocks_.Data() + c * stride_;
            Util::VecMath::Copy(n, input[c], saved);
            Util::VecMath::Zero(fftSize_ - n, saved + n);
        }
        progress_ = p + 1;
    }
    if (progress_ == p + 1 && budget > p + 1) {
        for (int c = 0; c < channels; ++c) {
            float* slot = DelaySlot(c, writeIndex_);
            fft_.Forward(savedBlocks_.Data() + c * stride_, slot);
            Util::VecMath::AddProduct(bins, Bins(slot), Bins(PartitionSpectrum(KernelFor(c), 0)),
                                      Bins(accumulatedSpectra_.Data() + c * stride_));
        }
        progress_ = p + 2;
    }
    if (progress_ == p + 2 && budget > p + 2) {
        for (int c = 0; c < channels; ++c) {
            fft_.Inverse(accumulatedSpectra_.Data() + c * stride_, time_.Data());
            if (pendingOutput_[size_t(c)])
                OverlapAdd(c, time_.Data(), maxBlock, pendingOutput_[size_t(c)]);
        }
        // Stepping down overwrites the oldest block next: with p = 4 and the newest block in slot
        // 0, the next goes to slot 3 and finds slot 0 at partition 1.
        writeIndex_ = writeIndex_ == 0 ? p - 1 : writeIndex_ - 1;
        progress_ = 1;
    }
}

void PartConv::Process(float* const* input, int32_t frames, float* const* output)
{
    AudioProcessor::Process(input, frames, output);
    if (frames <= 0 || channels <= 0 || !input)
        return;
    // Partitions and stage hand-overs count in whole blocks of B, so another size rebuilds the
    // layout. A lone single-block head has no such grid.
    if ((partitioned_ || nested_) && frames != maxBlock)
        Prepare(channels, setting, frames);
    float* const* out = output ? output : input;
    const int b = maxBlock;

    // This has to come first: with a period of 2, the result finished here is read from
    // nestedOutput_ further down in the same call.
    if (nested_ && topLevel_)
        RunSchedule();

    if (nested_) {
        inputAccumulator_.Append(input, uint32_t(frames));
        if (inputAccumulator_.GetFill() >= uint32_t(2 * b)) {
            PartConv& next = *nested_;
            const int h = headMultiplier_;
            if (next.nested_) {
                // The nested kernel starts at tap h x B. Its result for the last 2B frames is thus
                // due now for h = 1, and one block later for h = 2, where the first B frames still
                // hold the end of the previous result.
                float* const* target = nestedOutput_.SetReadOffset(uint32_t((h - 1) * b));
                next.Process(inputAccumulator_.GetChannels(), 2 * b, target);
            } else {
                // With h = 2 the budget ends once the block is saved, and the first call of the
                // next period completes it. By then the block at the front has been used up, so
                // the result belongs at offset 0 rather than B.
                next.SpreadStep(inputAccumulator_.GetChannels(), 2 * b, nestedOutput_.GetChannels(),
                                next.partitions_ + (h == 1 ? 3 : 1));
            }
            inputAccumulator_.SetFill(0);
            nestedOutput_.SetFill(uint32_t((h + 1) * b));
        }
    }

    if (partitioned_)
        ProcessPartitioned(input, frames, out);
    else
        ProcessSingleBlock(input, frames, out);

    if (nested_) {
        for (int c = 0; c < channels; ++c)
            Util::VecMath::AddInPlace(b, nestedOutput_.GetChannel(c), out[c]);
        // Drops the block just added while another remains. For h = 2 the fill goes from 3B to 2B
        // to B over two calls, then the next nested result restores 3B.
        if (nestedOutput_.GetFill() >= uint32_t(2 * b))
            nestedOutput_.Advance(uint32_t(b));
    }
}

void PartConv::ProcessPartitioned(float* const* input, int n, float* const* output)
{
    const int p = partitions_;
    const int bins = fftSize_ / 2 + 1;
    float* time = time_.Data();
    float* spectrum = spectrum_.Data();
    for (int c = 0; c < channels; ++c) {
        const int o = KernelFor(c);
        Util::VecMath::Copy(n, input[c], time);
        Util::VecMath::Zero(fftSize_ - n, time + n);
        float* newest = DelaySlot(c, writeIndex_);
        fft_.Forward(time, newest);
        Util::VecMath::Mul(bins, Bins(newest), Bins(PartitionSpectrum(o, 0)), Bins(spectrum));
        for (int j = 1; j < p; ++j)
            Util::VecMath::AddProduct(bins, Bins(DelaySlot(c, (j + writeIndex_) % p)), Bins(PartitionSpectrum(o, j)),
                                      Bins(spectrum));
        fft_.Inverse(spectrum, time);
        OverlapAdd(c, time, n, output[c]);
    }
    writeIndex_ = writeIndex_ == 0 ? p - 1 : writeIndex_ - 1;
}

void PartConv::OverlapAdd(int channel, const float* time, int n, float* output)
{
    float* overlap = Overlap(channel);
    const int v = overlapLength_;
    const int m = std::min(v, n);
    Util::VecMath::Copy(m, overlap, output);
    Util::VecMath::Zero(n - m, output + m);
    // With B = 480 and 1024 points, 480 of the 544 overlap frames went out and the other 64 move
    // to the front. Move is needed where source and target overlap.
    Util::VecMath::Move(v - m, overlap + m, overlap);
    Util::VecMath::Zero(m, overlap + v - m);
    Util::VecMath::AddInPlace(n, time, output);
    Util::VecMath::AddInPlace(std::min(v, fftSize_ - n), time + n, overlap);
}

// Overlap-add with a transform sized by the kernel, not the block, so a short kernel splits a long
// block into several hops.
void PartConv::ProcessSingleBlock(float* const* input, int n, float* const* output)
{
    const int l = ownLength_;
    const int hop = fftSize_ - l;
    const int bins = fftSize_ / 2 + 1;
    const bool shared = sharedInput_ && sharedSource_ && CanShareInputOf(*sharedSource_, n);
    const bool keep = keepInputSpectra_ && keptChannels_ >= channels && keptChunks_ * int64_t(hop) >= n;
    float* time = time_.Data();
    float* spectrum = spectrum_.Data();
    for (int c = 0; c < channels; ++c) {
        const float* kernel = PartitionSpectrum(KernelFor(c), 0);
        float* overlap = Overlap(c);
        for (int start = 0, chunk = 0; start < n; start += hop, ++chunk) {
            const int length = std::min(hop, n - start);
            if (shared) {
                Util::VecMath::Mul(bins, Bins(sharedSource_->KeptSpectrum(c, chunk)), Bins(kernel), Bins(spectrum));
            } else {
                Util::VecMath::Copy(length, input[c] + start, time);
                Util::VecMath::Zero(fftSize_ - length, time + length);
                if (keep) {
                    float* kept = KeptSpectrum(c, chunk);
                    fft_.Forward(time, kept);
                    Util::VecMath::Mul(bins, Bins(kept), Bins(kernel), Bins(spectrum));
                } else {
                    fft_.Forward(time, spectrum);
                    Util::VecMath::MulInPlace(bins, Bins(kernel), Bins(spectrum));
                }
            }
            fft_.Inverse(spectrum, time);
            // The first l results meet the tail of the chunk or call before and are added.
            // Positions after them are still unwritten in this call, so the next results replace
            // what is there.
            Util::VecMath::AddInPlace(l, time, overlap + start);
            Util::VecMath::Copy(length, time + l, overlap + start + l);
        }
        // Written only after the channel's last chunk was read, so output may be the input array.
        Util::VecMath::Copy(n, overlap, output[c]);
        Util::VecMath::Move(l, overlap + n, overlap);
        Util::VecMath::Zero(overlapLength_ - l, overlap + l);
    }
}

} // namespace DSP
