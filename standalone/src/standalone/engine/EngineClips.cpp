// The engine's clip slots: reading clips from their disk rings into the
// tracks and writing recorded input into the disk writer's ring.
#include "standalone/engine/Engine.h"

#include <algorithm>
#include <cstring>

namespace Velmar {

// Fills the slot in place and links it to its track. An index already in the track's list is not
// added again, since ReadTrackClips would then mix the clip twice; a slot with an out-of-range
// track is filled but not linked.
void Engine::AddClipSlot(const ClipSlotData& data)
{
    if (data.slot >= kClipSlotCount)
        return;
    ClipSlot& slot = clipSlots_[data.slot];
    slot.clipId = data.clipId;
    slot.track = data.track;
    slot.used = true;
    slot.take = 0;
    slot.channels = data.channels;
    slot.start = data.start;
    slot.length = data.length;
    slot.ring = data.ring;
    // The realtime buffers are attached but not read until SetClipSlotRealtime turns them on;
    // until then ReadClip uses the disk ring.
    slot.realtime = false;
    slot.realtimeBuffers = data.realtime;
    if (data.track < kTrackCount) {
        std::vector<uint32_t>& slots = tracks_[data.track].clipSlots;
        // Room for every slot was reserved at construction.
        if (slots.size() < slots.capacity() && std::find(slots.begin(), slots.end(), data.slot) == slots.end())
            slots.push_back(data.slot);
    }
}

// The outcome is reported through request.error, so a request without one is ignored. A request
// without a track goes to track 0.
void Engine::AddRecordingClip(const ClipRequest& request)
{
    if (!request.error)
        return;
    StopFirst();
    int32_t slot = 0;
    diskReader_->AddRecordingClip(*request.error, request.clipId, request.track.ValueOr(0), request.channels,
                                  request.sampleRate, request.length, slot, this, request.tempPath, request.editList);
    // Written on failure too, so callers must look at the error before using the slot.
    if (request.slotOut)
        *request.slotOut = slot;
    if (request.clipOut)
        *request.clipOut = request.error->Failed() ? nullptr : diskReader_->FindClip(request.clipId);
}

void Engine::AddClip(ClipLoadError* error, uint32_t clipId, uint32_t track, const String& path, Clip** clipOut,
                     int32_t* slotOut)
{
    ClipRequest request;
    request.error = error;
    request.clipId = clipId;
    request.track = track;
    request.path = path;
    request.clipOut = clipOut;
    request.slotOut = slotOut;
    AddClipRequest(request);
}

// Unlike AddRecordingClip, this passes slotOut straight to the disk reader by reference, so a
// request without one is ignored, with nothing reported.
void Engine::AddClipRequest(const ClipRequest& request)
{
    if (!request.error || !request.slotOut)
        return;
    StopFirst();
    diskReader_->AddClip(*request.error, request.clipId, request.track.ValueOr(0), request.path, request.editList,
                         *request.slotOut, this, request.tempPath);
    if (request.clipOut)
        *request.clipOut = request.error->Failed() ? nullptr : diskReader_->FindClip(request.clipId);
}

// The clip id guards against a late update: if the slot has since been given to another clip, the
// call changes nothing. The index is checked first because it is used to read the id.
void Engine::UpdateClipSlot(uint32_t clipId, uint32_t slot, uint32_t channels, uint64_t start, uint64_t length)
{
    if (slot >= kClipSlotCount || clipSlots_[slot].clipId != clipId)
        return;
    clipSlots_[slot].channels = channels;
    clipSlots_[slot].start = start;
    clipSlots_[slot].length = length;
}

void Engine::SetClipSlotArmed(uint32_t slot, bool armed)
{
    if (slot < kClipSlotCount)
        ArmSlot(slot, armed);
}

void Engine::SetClipSlotRealtime(uint32_t slot, bool realtime)
{
    if (slot < kClipSlotCount)
        clipSlots_[slot].realtime = realtime;
}

void Engine::RequestPlaying(bool playing)
{
    TransportChange change;
    change.kind = TransportChange::Playing;
    change.flag = playing;
    pendingPlayChanges_.fetch_add(1);
    uiPipe_->PostToHigh(new TransportCommand(change));
}

void Engine::RequestPlayPosition(uint64_t position)
{
    TransportChange change;
    change.kind = TransportChange::PlayPosition;
    change.first = position;
    // Raised before the post, so that the decrement in ApplyTransport cannot come first and the
    // count covers the whole time the change is under way.
    pendingPositionChanges_.fetch_add(1);
    uiPipe_->PostToHigh(new TransportCommand(change));
}

// Both ends are inclusive and are passed on unchecked. A range with last below first means none,
// so RequestLoop(1, 0) switches looping off.
void Engine::PostRangeChange(TransportChange::Kind kind, uint64_t first, uint64_t last)
{
    TransportChange change;
    change.kind = kind;
    change.first = first;
    change.last = last;
    uiPipe_->PostToHigh(new TransportCommand(change));
}

void Engine::RequestLoop(uint64_t first, uint64_t last)
{
    PostRangeChange(TransportChange::Loop, first, last);
}

void Engine::RequestPunch(uint64_t first, uint64_t last)
{
    PostRangeChange(TransportChange::Punch, first, last);
}

// An empty position is passed on as it is and removes the stop.
void Engine::RequestStopPosition(checked_value<uint64_t> position)
{
    TransportChange change;
    change.kind = TransportChange::StopPosition;
    change.position = position;
    uiPipe_->PostToHigh(new TransportCommand(change));
}

void Engine::RequestCursorPosition(checked_value<uint64_t> position)
{
    TransportChange change;
    change.kind = TransportChange::CursorPosition;
    change.position = position;
    uiPipe_->PostToHigh(new TransportCommand(change));
}

void Engine::RequestSlotArmed(uint32_t slot, bool armed)
{
    TransportChange change;
    change.kind = TransportChange::SlotArmed;
    change.slot = slot;
    change.flag = armed;
    uiPipe_->PostToHigh(new TransportCommand(change));
}

// Carries out one change posted by the Request methods. Recorded frames belong to the old
// position, punch range or arming, so the open record block is closed before any of these changes.
void Engine::ApplyTransport(const TransportChange& change)
{
    switch (change.kind) {
    case TransportChange::Playing:
        SetPlaying(change.flag, true);
        break;
    case TransportChange::PlayPosition:
        // A request for the current position leaves rings and record block alone, so nothing has
        // to be read again.
        if (change.first != playPosition_) {
            CloseRecordBlock();
            playPosition_ = change.first;
            // The rings hold frames around the old position: the disk thread refills them.
            for (ClipSlot& slot : clipSlots_)
                if (slot.used && slot.ring)
                    slot.ring->flushRequest.store(true);
            // Has to follow the assignment to playPosition_, which it copies.
            PublishReadPosition();
        }
        // Outside the test above, since RequestPlayPosition counted the request whether or not the
        // position changes.
        pendingPositionChanges_.fetch_sub(1);
        break;
    case TransportChange::Loop:
        loopStart_ = change.first;
        loopEnd_ = change.last;
        PublishReadPosition();
        break;
    case TransportChange::Punch:
        // A take punched in before the change ends with its block.
        CloseRecordBlock();
        punchStart_ = change.first;
        punchEnd_ = change.last;
        break;
    case TransportChange::StopPosition:
        stopPosition_ = change.position;
        break;
    case TransportChange::CursorPosition:
        cursorPosition_ = change.position;
        break;
    case TransportChange::SlotArmed:
        if (change.slot < kClipSlotCount) {
            // Closing first hands over what was recorded so far; arming has nothing to hand over.
            if (!change.flag)
                CloseRecordBlock();
            ArmSlot(change.slot, change.flag);
        }
        break;
    }
}

// Copies the play position and loop into atomics for readers on other threads. The three stores
// are independent and relaxed, so a reader may briefly see a new position with the old loop.
void Engine::PublishReadPosition()
{
    readPosition_.play.store(playPosition_, std::memory_order_relaxed);
    readPosition_.loopStart.store(loopStart_, std::memory_order_relaxed);
    readPosition_.loopEnd.store(loopEnd_, std::memory_order_relaxed);
}

// Ends the start wait once each used slot with a ring has it full and no flush is outstanding. A
// full ring with a flush requested still holds frames from the old position, so it does not count.
// Without such slots the wait ends at once.
void Engine::CheckStartWait()
{
    if (!startWait_)
        return;
    for (const ClipSlot& slot : clipSlots_) {
        if (slot.used && slot.ring && (!slot.ring->IsFull() || slot.ring->flushRequest.load()))
            return;
    }
    startWait_ = false;
}

// The counterpart for realtime slots. ReadClip sets readAheadWait_ when their buffers run short,
// and ReadTrackClips produces no further frames until this clears it; a pending refill holds it up
// even if the ring looks full.
void Engine::CheckReadAheadWait()
{
    if (!readAheadWait_)
        return;
    for (const ClipSlot& slot : clipSlots_) {
        if (slot.used && slot.realtime && slot.realtimeBuffers &&
            (!slot.realtimeBuffers->IsFull() || slot.realtimeBuffers->refill.load(std::memory_order_acquire)))
            return;
    }
    readAheadWait_ = false;
}

namespace {

// Block samples are interleaved in the clip's channels.
void CopyBlock(const ClipBlockRing::Block& block, uint32_t clipChannels, uint64_t from, uint32_t count,
               uint32_t channels, float* const* destination, uint32_t at)
{
    // With no destination the copy is skipped, while the caller still counts the frames and frees
    // the blocks.
    if (!destination || clipChannels == 0)
        return;
    // Offsets are in frames: frame 10 of a stereo clip starts 20 floats in.
    const float* source = block.samples.data() + from * clipChannels;
    // A mono clip goes to each output channel at full level.
    if (clipChannels == 1) {
        for (uint32_t c = 0; c < channels; ++c)
            std::memcpy(destination[c] + at, source, sizeof(float) * count);
    } else if (channels == 1) {
        // Several channels into one are averaged, so stereo samples 0.6 and 0.2 give 0.4.
        const float scale = 1.0f / static_cast<float>(clipChannels);
        for (uint32_t i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (uint32_t k = 0; k < clipChannels; ++k)
                sum += source[std::size_t {i} * clipChannels + k];
            destination[0][at + i] = sum * scale;
        }
    } else {
        // Surplus clip channels are dropped, and surplus output channels are left as they were,
        // which is silence in the cleared buffers ReadClip passes.
        const uint32_t shared = std::min(channels, clipChannels);
        for (uint32_t c = 0; c < shared; ++c)
            for (uint32_t i = 0; i < count; ++i)
                destination[c][at + i] = source[std::size_t {i} * clipChannels + c];
    }
}

} // namespace

// Copies n frames from clip frame a to the start of destination, walking the ring block by block.
// Returns false when the ring runs empty first, with the frames before that point already copied.
// progress is set when a block was given back, which tells the caller that the ring has room
// again.
bool Engine::ReadClipBlocks(uint32_t slotIndex, uint64_t a, uint32_t n, uint32_t channels, float* const* destination,
                            bool& progress)
{
    ClipSlot& slot = clipSlots_[slotIndex];
    ClipBlockRing* ring = slot.ring;
    if (!ring)
        return false;
    uint32_t placed = 0;
    const uint64_t lastWanted = a + n - 1;
    while (placed < n) {
        const uint32_t read = ring->read.load(std::memory_order_acquire);
        // Equal indices mean an empty ring.
        if (read == ring->write.load(std::memory_order_acquire))
            return false;
        const ClipBlockRing::Block& block = ring->blocks[read];
        const uint64_t at = a + placed;
        // Gives the block back to the disk side. It may be called only after the copy, because the
        // release store allows the samples to be overwritten.
        const auto release = [&] {
            ring->read.store(ClipBlockRing::Next(read), std::memory_order_release);
            progress = true;
        };
        // The block holds the next wanted frame. For frame 100 in a block of 64 to 127, offset is
        // 36 and at most 28 frames are taken.
        if (!block.IsEmpty() && at >= block.first && at <= block.last) {
            const uint64_t offset = at - block.first;
            const uint64_t blockFrames = block.last - block.first + 1;
            // The block's own frame count: a short last block holds nothing past its end.
            const auto count = static_cast<uint32_t>(std::min<uint64_t>(n - placed, blockFrames - offset));
            CopyBlock(block, slot.channels, offset, count, channels, destination, placed);
            placed += count;
            // A block that is only partly used stays at the front for the next call.
            if (offset + count >= blockFrames)
                release();
            continue;
        }
        // The block starts late but reaches the last wanted frame, so its part is copied and the
        // gap before it stays silent. Asking for 64 frames from 100 with a block of 128 to 191
        // copies 36 frames to index 28.
        if (!block.IsEmpty() && block.first > at && lastWanted >= block.first && lastWanted <= block.last) {
            const auto count = static_cast<uint32_t>(lastWanted - block.first + 1);
            CopyBlock(block, slot.channels, 0, count, channels, destination, static_cast<uint32_t>(block.first - a));
            if (count >= block.last - block.first + 1)
                release();
            return true;
        }
        // Any other block is given back unread; otherwise the loop would look at the same one
        // forever.
        release();
    }
    return true;
}

// Adds up to n frames from clip frame b into destination at index d and returns how many were
// found, fewer when the ring runs dry. With deliverOnly the chunks are used up in the same way but
// nothing is added.
uint32_t Engine::ReadRealtimeBuffers(uint32_t slotIndex, uint64_t b, uint32_t n, uint32_t d, uint32_t channels,
                                     float* const* destination, bool deliverOnly)
{
    const ClipSlot& slot = clipSlots_[slotIndex];
    RealtimeChunkRing* ring = slot.realtimeBuffers;
    if (!ring || !ring->holder)
        return 0;
    const bool loopActive = loopEnd_ >= loopStart_;
    uint32_t placed = 0;
    while (placed < n) {
        const uint32_t read = ring->read.load(std::memory_order_acquire);
        if (read == ring->write.load(std::memory_order_acquire))
            break;
        const auto release = [&] { ring->read.store(RealtimeChunkRing::Next(read), std::memory_order_release); };
        RealtimeBuffer& chunk = ring->Chunk(read);
        const uint64_t at = b + placed;
        // A chunk left over from another position is discarded, and the search goes on with the
        // next one.
        if (!RealtimeChunkRing::Contains(chunk, at)) {
            release();
            continue;
        }
        const std::size_t chunkChannels = chunk.channels.size();
        if (chunkChannels != 1 && chunkChannels != 2)
            return 0;
        const uint64_t offset = at - static_cast<uint64_t>(chunk.first);
        // A chunk holds at most its buffer's frames, whatever its range says.
        if (offset >= RealtimeBuffer::kFrames) {
            release();
            continue;
        }
        // third marks a chunk as begun, so one spread over several blocks reports a single event,
        // placed at the output frame where it starts. When the list is full the event is dropped,
        // because growing it would allocate.
        if (chunk.third == 0) {
            chunk.third = 1;
            if (clipEvents_.size() < clipEvents_.capacity())
                clipEvents_.push_back({1, uint64_t {d} + placed, static_cast<uint32_t>(chunk.fourth)});
        }
        // Limited both by the chunk's inclusive range and by the buffer behind it, so the copy
        // cannot run past either.
        const uint64_t available = std::min<uint64_t>(static_cast<uint64_t>(chunk.second) - at + 1,
                                                      RealtimeBuffer::kFrames - offset);
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(n - placed, available));
        if (!deliverOnly && destination) {
            const float* left = chunk.channels[0] + offset;
            // For a mono chunk the index is 0, so right is the same as left.
            const float* right = chunk.channels[chunkChannels - 1] + offset;
            for (uint32_t c = 0; c < channels; ++c) {
                float* out = destination[c] + d + placed;
                // Mono goes to each output, stereo into one output is averaged, and otherwise the
                // two channels go to the first two outputs while further ones get nothing.
                if (chunkChannels == 1 || channels == 1)
                    for (uint32_t i = 0; i < count; ++i)
                        out[i] += chunkChannels == 1 ? left[i] : (left[i] + right[i]) * 0.5f;
                else if (c < 2)
                    for (uint32_t i = 0; i < count; ++i)
                        out[i] += chunk.channels[c][offset + i];
            }
        }
        placed += count;
        const uint64_t last = at + count - 1;
        // At the loop end playback jumps back, so the rest of the chunk will not be wanted and it
        // is freed early. The chunk counts clip frames, hence slot.start is added to compare with
        // the loop.
        if (last == static_cast<uint64_t>(chunk.second) || (loopActive && slot.start + last == loopEnd_))
            release();
    }
    return placed;
}

// Mixes n frames of a clip, from clip frame o, into destination at index d. For a realtime slot n
// is also a result, lowered to what the buffers had; a disk ring that runs dry leaves n alone and
// returns false. A null destination still moves the rings on.
bool Engine::ReadClip(uint32_t slotIndex, uint64_t o, uint32_t& n, uint32_t d, uint32_t channels,
                      float* const* destination, bool& progress)
{
    if (n == 0)
        return true;
    // Disk frames pass through the spare buffers, so no more channels can be read than there are
    // buffers.
    channels = std::min<uint32_t>(channels, static_cast<uint32_t>(spare_.pointers.size()));
    // Frames [0, covered) came from the realtime buffers.
    uint32_t covered = 0;
    if (clipSlots_[slotIndex].realtime) {
        const uint32_t delivered = ReadRealtimeBuffers(slotIndex, o, n, d, channels, destination, mergeRecordedData_);
        if (delivered < n) {
            // The shortened n lets ReadTrackClips mark where sound broke off, and the flag stops
            // it after the current segment.
            n = delivered;
            readAheadWait_ = true;
        }
        if (!mergeRecordedData_ || n == 0)
            return true;
        covered = n;
    }
    float* const* spare = spare_.pointers.data();
    // Cleared first because ReadClipBlocks may leave gaps or stop early, and old samples would
    // otherwise be mixed in.
    for (uint32_t c = 0; c < channels; ++c)
        std::fill(spare[c], spare[c] + n, 0.0f);
    const bool ok = ReadClipBlocks(slotIndex, o, n, channels, spare, progress);
    if (destination)
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = covered; i < n; ++i)
                destination[c][d + i] += spare[c][i];
    return ok;
}

// While a slot records, the track hears its input instead of the clip.
void Engine::AddRecordMonitor(uint32_t frames, uint32_t at, float* const* scratch, uint32_t channels)
{
    // The input copy and scratch share the block's frame index, so at applies to both.
    float* const* input = inputCopy_.pointers.data();
    // Only equal channel counts or mono into stereo are monitored; other pairings add nothing.
    if (inputChannels_ == channels) {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = at; i < at + frames; ++i)
                scratch[c][i] += input[c][i];
    } else if (inputChannels_ == 1 && channels == 2) {
        for (uint32_t i = at; i < at + frames; ++i) {
            scratch[0][i] += input[0][i];
            scratch[1][i] += input[0][i];
        }
    }
}

// Shortens a run so that it does not cross the loop end or a punch edge, which lets callers judge
// the whole run by its first frame. With a loop of 0 to 99, a punch of 50 to 79 and 64 frames
// asked for, position 40 gives 10, position 50 gives 30 and position 80 gives 20.
uint32_t Engine::SegmentLength(uint64_t from, uint32_t frames) const
{
    uint64_t length = frames;
    if (loopEnd_ >= loopStart_ && from <= loopEnd_)
        length = std::min(length, loopEnd_ - from + 1);
    if (punchEnd_ >= punchStart_ && from < punchStart_)
        length = std::min(length, punchStart_ - from);
    else if (punchEnd_ >= punchStart_ && from <= punchEnd_)
        length = std::min(length, punchEnd_ - from + 1);
    return static_cast<uint32_t>(length);
}

// Without a punch range each frame counts as inside, so recording works when punching is off.
bool Engine::InPunch(uint64_t frame) const
{
    return punchEnd_ < punchStart_ || (frame >= punchStart_ && frame <= punchEnd_);
}

// Mixes the track's clips into scratch, segment by segment, and returns the frames covered, fewer
// than asked for when a realtime slot ran short. shortMark is lowered to the earliest block frame
// at which a clip broke off. playPosition_ is only read; g walks the timeline.
uint32_t Engine::ReadTrackClips(EngineTrack& track, uint32_t frames, float* const* scratch, uint32_t& shortMark)
{
    const bool loopActive = loopEnd_ >= loopStart_;
    const uint32_t channels = std::min<uint32_t>(track.channels, outputChannels_);
    uint64_t g = playPosition_;
    uint32_t done = 0;
    while (done < frames && !readAheadWait_) {
        // A position parked just past the loop end wraps to its start. The UINT64_MAX test keeps
        // the + 1 from wrapping to 0.
        if (loopActive && loopEnd_ != UINT64_MAX && g == loopEnd_ + 1)
            g = loopStart_;
        const uint32_t step = SegmentLength(g, frames - done);
        const bool inPunch = InPunch(g);
        bool monitored = false;
        for (uint32_t index : track.clipSlots) {
            const ClipSlot& slot = clipSlots_[index];
            if (!slot.used)
                continue;
            const bool recording = slotArmed_[index] && recordArmed_ && inPunch;
            // The input is added once per segment, even if several slots of the track record.
            if (recording && !monitored) {
                AddRecordMonitor(step, done, scratch, channels);
                monitored = true;
            }
            // Skips clips that do not touch this segment. The zero length is tested first, because
            // length - 1 would wrap.
            if (slot.length == 0 || slot.start >= g + step || slot.start + slot.length - 1 < g)
                continue;
            // Either the clip began earlier or it begins inside the segment. With a clip at 1000
            // and 64 frames from 980, blockOffset is 20 and at most 44 frames are wanted; from
            // 1010, clipOffset is 10.
            const uint64_t clipOffset = g > slot.start ? g - slot.start : 0;
            const uint64_t blockOffset = slot.start > g ? slot.start - g : 0;
            const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(slot.length - clipOffset, step - blockOffset));
            uint32_t delivered = wanted;
            bool progress = false;
            // A recording slot still moves through its ring, into nothing; a ring
            // that ran dry leaves silence.
            ReadClip(index, clipOffset, delivered, done + static_cast<uint32_t>(blockOffset), channels,
                     recording ? nullptr : scratch, progress);
            // A clip placed 20 frames into the segment that delivered 30 puts the mark at done +
            // 50.
            if (delivered < wanted)
                shortMark = std::min(shortMark, done + static_cast<uint32_t>(blockOffset) + delivered);
        }
        done += step;
        g = loopActive && g + step - 1 == loopEnd_ ? loopStart_ : g + step;
    }
    // g is now one past the last frame mixed, so everything from the stop position on is silenced:
    // ending at 1100 with a stop at 1064 clears the last 36 frames.
    if (stopPosition_ && g >= *stopPosition_) {
        const auto k = static_cast<uint32_t>(std::min<uint64_t>(done, g - *stopPosition_));
        for (uint32_t c = 0; c < channels; ++c)
            std::fill(scratch[c] + done - k, scratch[c] + done, 0.0f);
    }
    return done;
}

// Hands the open record block to the disk writer by moving the write index. An empty block stays
// where it is, and with a full ring the block stays open, so callers that need a new block must
// check IsFull themselves.
void Engine::CloseRecordBlock()
{
    RecordBlockRing& ring = diskWriter_->GetRing();
    const uint32_t write = ring.write.load(std::memory_order_relaxed);
    RecordBlockRing::Block& block = ring.blocks[write];
    if (block.used == 0 || ring.IsFull())
        return;
    block.claimed = false;
    const uint32_t next = RecordBlockRing::Next(write);
    // The next block is cleared before the index moves; the release store then publishes the
    // finished block with all its samples.
    ring.blocks[next].Clear();
    ring.write.store(next, std::memory_order_release);
}

// Appends frames of input to the ring's open block as interleaved samples, opening and closing
// blocks as needed. position is the timeline place of the first frame. A missing input channel is
// written as silence, and frames are dropped when the ring is full.
void Engine::WriteRecordInput(uint32_t slotIndex, uint64_t position, uint32_t frames, float* const* inputs)
{
    if (!inputs || inputChannels_ == 0 || slotIndex >= kClipSlotCount)
        return;
    const ClipSlot& slot = clipSlots_[slotIndex];
    RecordBlockRing& ring = diskWriter_->GetRing();
    const uint32_t channels = inputChannels_;
    uint32_t written = 0;
    while (written < frames) {
        const uint32_t write = ring.write.load(std::memory_order_relaxed);
        RecordBlockRing::Block& block = ring.blocks[write];
        const uint64_t at = position + written;
        // A block holds one unbroken stretch of one clip. If it starts at 1000 and has 256 frames,
        // only frame 1256 of the same clip may follow; a loop jump or another clip starts a new
        // block.
        if (block.claimed && (block.clipId != slot.clipId || block.position + block.Frames() != at)) {
            if (ring.IsFull())
                return;
            // A claimed block without samples is simply claimed anew, since CloseRecordBlock would
            // not pass it on.
            if (block.used == 0)
                block.claimed = false;
            else
                CloseRecordBlock();
            continue;
        }
        // The slot's clip, take and start are stamped when the block opens, so later changes to
        // the slot do not reach frames already in it.
        if (!block.claimed) {
            block.used = 0;
            block.claimed = true;
            block.continuation = true;
            block.clipId = slot.clipId;
            block.takePosition = slot.start;
            block.take = slot.take;
            block.position = at;
            block.channels = channels;
        }
        // Room in whole frames: 3096 free samples at two channels take 1548.
        const auto room = static_cast<uint32_t>((block.samples.size() - block.used) / channels);
        const uint32_t count = std::min(frames - written, room);
        float* out = block.samples.data() + block.used;
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                out[std::size_t {i} * channels + c] = inputs[c] ? inputs[c][written + i] : 0.0f;
        block.used += count * channels;
        written += count;
        // Less than one frame is left. This also catches a block left full by an earlier call: it
        // takes no frames, then closes as soon as the ring has space.
        if (block.used + channels > block.samples.size()) {
            // A full ring keeps the block open: what does not fit is dropped.
            if (ring.IsFull())
                return;
            CloseRecordBlock();
        }
    }
}

// Feeds the block's input to the chains and the record ring, cut at the same loop and punch edges
// as ReadTrackClips. It must run while playPosition_ still names the first frame of this block.
void Engine::RecordInput(uint32_t frames)
{
    // Chain 4 takes the input while a slot records into its clip; otherwise it
    // stays on the outputs (RunOutputChains).
    const bool recordChain = AnySlotArmed();
    const bool loopActive = loopEnd_ >= loopStart_;
    const bool punchActive = punchEnd_ >= punchStart_;
    std::array<float*, kMaxChannels> from {};
    bool recorded = false;
    uint32_t done = 0;
    while (done < frames) {
        uint64_t h = playPosition_ + done;
        if (loopActive && loopEnd_ != UINT64_MAX && h == loopEnd_ + 1)
            h = loopStart_;
        const uint32_t b = SegmentLength(h, frames - done);
        if (InPunch(h)) {
            // Moved on by done, so chains and writer count from the start of the segment. The
            // array has kMaxChannels entries, which inputChannels_ must not exceed.
            for (uint32_t c = 0; c < inputChannels_; ++c)
                from[c] = inputCopy_.pointers[c] + done;
            RunDirect(chains_[2], b, std::min(inputChannels_, 2u), from.data());
            // Each segment once: chain 4 sees every recorded frame exactly once.
            if (recordChain)
                RunDirect(chains_[4], b, std::min(inputChannels_, 2u), from.data());
            // All slots share the ring's one open block, so with two slots recording each switch
            // between them closes a block.
            for (uint32_t index = 0; index < kClipSlotCount; ++index)
                if (SlotRecording(index)) {
                    WriteRecordInput(index, h, b, from.data());
                    recorded = true;
                }
        }
        done += b;
    }
    // Punching out: the take ends with the block that reached the punch end.
    const uint64_t first = playPosition_;
    // With a punch end of 1099, a block of 128 frames from 1000 runs to 1127 and closes the take
    // here.
    if (recorded && punchActive && first >= punchStart_ && first <= punchEnd_ && first + frames - 1 > punchEnd_)
        CloseRecordBlock();
}

} // namespace Velmar
