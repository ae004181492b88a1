#pragma once

#include "standalone/disk/ClipBlockRing.h"
#include "standalone/disk/DiskReadPosition.h"

#include "zoriduz/audio/Clip.h"

#include <memory>

namespace Velmar {

// Keeps one clip's block ring filled around the engine's play position.
// Disk thread (Fill, SelectTake under the disk reader's lock); not real-time safe.
class DiskClipReader {
public:
    static constexpr uint64_t kBackwardLead = 100000;
    // A read position further than this from the clip is not worth a jump.
    static constexpr uint64_t kMaxJump = 44100;

    // start: where the clip begins on the timeline.
    DiskClipReader(Clip& clip, const DiskReadPosition& position, uint64_t start = 0);
    DiskClipReader(const DiskClipReader&) = delete;
    DiskClipReader& operator=(const DiskClipReader&) = delete;

    void Fill();
    // A take past the last selects take 0; drops every filled block.
    void SelectTake(uint32_t take);
    uint32_t GetTake() const;
    ClipBlockRing& GetRing() { return ring_; }
    // Where the clip starts on the timeline.
    uint64_t GetStart() const { return start_; }

private:
    bool Read(ClipBlockRing::Block& block, uint64_t position, uint64_t frames);
    void DropFilled() { ring_.read.store(ring_.write.load(std::memory_order_acquire), std::memory_order_release); }

    Clip& clip_;
    const DiskReadPosition& position_;
    std::unique_ptr<EditList::Reader> reader_;
    ClipBlockRing ring_;
    uint64_t start_;
};

} // namespace Velmar
