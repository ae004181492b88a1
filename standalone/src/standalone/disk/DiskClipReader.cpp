/*
 * Reads a clip's audio ahead of the play position into its ring, choosing positions on the
 * timeline and storing block bounds relative to the clip. Fill applies a pending flush, walks the
 * queued blocks to find where reading should resume, then reads until the ring is full. Places it
 * has nothing for are marked empty, so Fill ends with a full ring either way. Selecting a take
 * drops the queued blocks, and the next Fill reads the new take.
 */
#include "standalone/disk/DiskClipReader.h"

#include <algorithm>

namespace Velmar {

DiskClipReader::DiskClipReader(Clip& clip, const DiskReadPosition& position, uint64_t start)
    : clip_(clip), position_(position), reader_(clip.CreateReader(0)),
      ring_(String("Clip %1").ArgUInt(clip.GetNumber().ValueOr(0)), static_cast<uint32_t>(clip.GetChannelCount())),
      start_(start)
{
}

uint32_t DiskClipReader::GetTake() const
{
    return reader_ ? static_cast<uint32_t>(reader_->GetVersion()) : 0;
}

void DiskClipReader::SelectTake(uint32_t take)
{
    if (reader_) {
        const int count = clip_.GetVersionCount();
        reader_->SelectVersion(static_cast<int>(take) < count && take <= INT32_MAX ? static_cast<int>(take) : 0);
    }
    DropFilled();
}

bool DiskClipReader::Read(ClipBlockRing::Block& block, uint64_t position, uint64_t frames)
{
    if (!reader_)
        return false;
    block.Reserve(ring_.channels);
    reader_->Seek(position);
    uint32_t got = 0;
    int error = 0;
    const bool ok = clip_.ReadInterleaved(reader_.get(), static_cast<uint32_t>(frames), block.samples.data(), &got,
                                          &error);
    // A short read counts as a failure, so a block is not published with stale samples at its
    // tail.
    return ok && got == frames;
}

void DiskClipReader::Fill()
{
    // The exchange reads and clears the flag in one step, so a request made just afterwards
    // survives for the next Fill.
    if (ring_.flushRequest.exchange(false))
        DropFilled();
    if (ring_.IsFull())
        return;

    const uint64_t play = position_.play.load(std::memory_order_relaxed);
    const uint64_t loopStart = position_.loopStart.load(std::memory_order_relaxed);
    const uint64_t loopEnd = position_.loopEnd.load(std::memory_order_relaxed);
    const bool loopValid = loopStart <= loopEnd;
    const bool alternate = position_.alternate.load(std::memory_order_relaxed);

    const uint64_t length = clip_.GetVersionLength(static_cast<int>(GetTake()));
    const uint64_t S = start_;
    const uint64_t E = S + length - 1; // meaningless when length is 0

    uint64_t forward = play;
    uint64_t backward = play > kBackwardLead ? play - kBackwardLead : 0;
    for (uint32_t i = ring_.read.load(std::memory_order_acquire); i != ring_.write.load(std::memory_order_acquire);
         i = ClipBlockRing::Next(i)) {
        const ClipBlockRing::Block& block = ring_.blocks[i];
        if (block.IsEmpty())
            continue;
        const uint64_t first = block.first + S;
        const uint64_t last = block.last + S;
        const bool loopOverlaps = loopValid && loopStart <= last && loopEnd >= first;
        if (forward >= first && forward <= last) {
            // Following the blocks in ring order chains them: play at 250000 inside a block of
            // 200000 to 399999 moves on to 400000, or to the loop start if the loop ends at
            // 399999.
            forward = last + 1;
            if (loopOverlaps && forward > loopEnd)
                forward = loopStart;
        }
        if (backward >= first && backward <= last) {
            backward = first >= ClipBlockRing::kBlockFrames ? first - ClipBlockRing::kBlockFrames : 0;
            if (loopOverlaps && backward > loopEnd)
                backward = loopStart;
        }
    }

    bool backwards = alternate;
    for (;;) {
        ClipBlockRing::Block& block = ring_.blocks[ring_.write.load(std::memory_order_relaxed)];
        uint64_t x = backwards ? backward : forward;
        if (length == 0)
            break;
        if (x < S) {
            if (loopValid && loopEnd < S)
                break;
            // A position up to 44100 frames before the clip is moved to its start; from further
            // away nothing is read yet.
            if (S - x > kMaxJump)
                break;
            x = S;
        } else if (x > E) {
            if (!loopValid || loopStart > E)
                break;
            const bool wraps = loopEnd != UINT64_MAX && x == loopEnd + 1;
            if (!wraps && loopEnd < x)
                break;
            // Counts the frames skipped on the way round the loop. With a clip of 0 to 99999, a
            // loop of 0 to 109999 and x at 100000, that is 9999, so reading resumes at 0.
            const uint64_t moved = (loopEnd > x ? loopEnd - x : 0) + (loopStart < S ? S - loopStart : 0);
            if (moved > kMaxJump)
                break;
            x = std::max(loopStart, S);
        }
        const uint64_t frames = std::min<uint64_t>(E - x + 1, ClipBlockRing::kBlockFrames);
        block.first = x - S;
        block.last = x - S + frames - 1;
        if (!Read(block, x - S, frames))
            break;
        if (!backwards) {
            forward = loopValid && loopEnd >= x && loopEnd <= x + frames ? loopStart : x + frames;
        } else {
            // Stepping back over the loop start continues from the loop end: x at 300000 with
            // 200000 frames gives 100000, but a loop of 150000 to 600000 makes it 400000.
            backward = x >= frames ? x - frames : 0;
            if (loopValid && loopStart >= backward && loopStart <= x)
                backward = loopEnd >= frames ? loopEnd - frames : 0;
        }
        if (alternate)
            backwards = !backwards;
        // The block is published only after its bounds and samples are complete. A failed read
        // leaves the index alone, and the loop below marks that same place empty.
        ring_.write.store(ClipBlockRing::Next(ring_.write.load(std::memory_order_relaxed)), std::memory_order_release);
        if (ring_.IsFull())
            return;
    }
    // Nothing more to read: the audio side meets empty blocks.
    while (!ring_.IsFull()) {
        ring_.blocks[ring_.write.load(std::memory_order_relaxed)].MarkEmpty();
        ring_.write.store(ClipBlockRing::Next(ring_.write.load(std::memory_order_relaxed)), std::memory_order_release);
    }
}

} // namespace Velmar
