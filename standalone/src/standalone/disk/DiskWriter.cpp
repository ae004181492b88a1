/*
 * Drains the ring of recorded blocks into the clips' files and edit lists. Each block is fitted to
 * the clip's channel count, appended to the temporary file, then spliced into its take at the
 * place where it was recorded. Either the new range or an error code goes to the disk reader. A
 * failed take is remembered, so that its later continuation blocks are skipped rather than
 * reported again.
 */
#include "standalone/disk/DiskWriter.h"

#include "standalone/disk/DiskReader.h"

#include <algorithm>

namespace Velmar {

DiskWriter::DiskWriter(uint32_t channelCount, DiskReader* reader)
    : lock_("DiskWriter"), ring_(channelCount), reader_(reader), channelCount_(channelCount)
{
    // A mono block widened to the widest clip.
    conversion_.reserve(std::size_t {RecordBlockRing::kBlockFrames} * channelCount_);
}

DiskWriter::~DiskWriter()
{
    WritePending();
}

void DiskWriter::Service()
{
    // Also on the cycle that sees the stop: blocks already recorded are written before the thread ends.
    if (thread_)
        WritePending();
}

void DiskWriter::WritePending()
{
    Atomic::ScopedLock hold(lock_);
    uint32_t read = ring_.read.load(std::memory_order_acquire);
    while (read != ring_.write.load(std::memory_order_acquire)) {
        WriteBlock(ring_.blocks[read]);
        read = RecordBlockRing::Next(read);
        // Released only after the block is written, since from here on the audio thread may refill
        // it.
        ring_.read.store(read, std::memory_order_release);
    }
}

bool DiskWriter::HasFailed(uint32_t clipId, uint32_t take) const
{
    for (std::size_t i = 0; i < failedClips_.size(); ++i) {
        if (failedClips_[i] == clipId && failedTakes_[i] == take)
            return true;
    }
    return false;
}

void DiskWriter::WriteBlock(RecordBlockRing::Block& block)
{
    const uint32_t frames = block.Frames();
    if (frames == 0 || !reader_)
        return;
    if (block.continuation && HasFailed(block.clipId, block.take))
        return;
    Clip* clip = reader_->FindClip(block.clipId);
    if (!clip)
        return;

    // A negative count becomes 0, which matches no block and ends as a failed fit.
    const auto clipChannels = static_cast<uint32_t>(std::max(clip->GetChannelCount(), 0));
    const uint32_t B = block.channels;
    const float* source = block.samples.data();
    std::size_t count = std::size_t {frames} * B;
    int error = 0;
    bool fitted = true;
    // One sample is repeated across the frame: with two clip channels, a, b becomes a, a, b, b.
    if (B == 1 && clipChannels > 1) {
        conversion_.resize(std::size_t {frames} * clipChannels);
        for (uint32_t f = 0; f < frames; ++f)
            std::fill_n(conversion_.data() + std::size_t {f} * clipChannels, clipChannels, source[f]);
        source = conversion_.data();
        count = conversion_.size();
    } else if (clipChannels == 1 && B > 1) {
        // The mean, as a k-channel clip reads into mono: the file holds frames, one sample each.
        conversion_.resize(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            float sum = 0.0f;
            for (uint32_t c = 0; c < B; ++c)
                sum += source[std::size_t {f} * B + c];
            conversion_[f] = sum / static_cast<float>(B);
        }
        source = conversion_.data();
        count = frames;
    } else if (B != clipChannels) {
        // Other mismatches, such as 2 channels into 4, are not converted; the block fails with
        // code 1 and nothing is appended.
        fitted = false;
    }

    File* file = clip->GetTempFile();
    EditList* list = clip->GetEditList();
    uint64_t byteOffset = 0;
    const bool written = fitted && file && list && file->Append(count * sizeof(float), source, &byteOffset, &error);
    if (!written) {
        failedClips_.push_back(block.clipId);
        failedTakes_.push_back(block.take);
        reader_->ReportRecordFailed(block.clipId, fitted ? MapDiskWriterError(error) : 1);
        return;
    }

    const int take = static_cast<int>(block.take);
    const uint64_t before = list->GetVersionLength(take);
    uint64_t offset = 0;
    if (block.position < block.takePosition) {
        // The block begins before the take, so silence is put in front and the block then goes in
        // at offset 0. With the take at 1000 and the block at 900, that is 100 frames.
        list->ApplyEdit(take, {0, 0, 0, block.takePosition - block.position}, true);
    } else {
        offset = block.position - block.takePosition;
        const uint64_t length = list->GetVersionLength(take);
        // A block past the take's end: the gap up to it stays silent.
        if (offset > length)
            list->ApplyEdit(take, {length, 0, 0, offset - length}, true);
    }
    const uint64_t length = list->GetVersionLength(take);
    // Only frames that already exist are replaced; the rest extend the take. For a length of 5000,
    // 512 frames at offset 4800 replace 200, while at offset 5000 they replace none.
    const uint64_t replaced = std::min<uint64_t>(frames, length - std::min(offset, length));
    list->ApplyEdit(take, {offset, replaced, byteOffset, frames}, false);
    const bool changed = list->GetVersionLength(take) != before;
    // The last frame is inclusive; the early return on zero frames keeps this from wrapping below
    // the offset.
    reader_->ReportClipData(block.clipId, block.take, changed, offset, offset + frames - 1);
}

} // namespace Velmar
