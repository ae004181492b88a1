/*
 * Delays play positions until the moment they are due for display. Push queues a record in its
 * cell's ring, Update moves what has fallen due into latest_, and GetLatest and CountActiveVoices
 * read from there. The cleared_ flag ties these together: Push drops it, ClearSlot raises it, and
 * Update skips a cell while it is set.
 */
#include "vesk/synth/voices/PlayheadTable.h"

#include "platform/os/Clock.h"

#include <cassert>

using DSP::Vesk::PlayheadFIFO;

namespace {
int32_t NextIndex(int32_t index)
{
    return index + 1 == PlayheadFIFO::kSize ? 0 : index + 1;
}

// The tick count wraps every 49.7 days; a signed difference keeps the order
// across the wrap for due times within 24 days of now.
bool IsDue(uint32_t dueTick, uint32_t now)
{
    // Strictly later: an entry due exactly now waits for the next tick. Due 0xFFFFFFF0 against now
    // 0x10 gives 32, so it is due.
    return static_cast<int32_t>(now - dueTick) > 0;
}
} // namespace

PlayheadTable::PlayheadTable()
{
    for (auto& row : cleared_)
        row.fill(true);
    for (auto& row : fifos_)
        for (auto& fifo : row)
            fifo = std::make_shared<PlayheadFIFO>();
}

void PlayheadTable::Push(uint32_t voice, uint32_t pool, const PushRecord& record)
{
    if (!InGrid(voice, pool))
        return;
    PlayheadFIFO& fifo = *fifos_[voice][pool];
    const int32_t write = fifo.writeIndex.load(std::memory_order_relaxed);
    const int32_t next = NextIndex(write);
    // Equal indices mean an empty ring, so the write index may not catch up with the read index;
    // one slot stays unused.
    if (next == fifo.readIndex.load(std::memory_order_acquire))
        return;
    // A record without a position is queued as well, so the play-head disappears at its due time
    // and not at once.
    fifo.entries[static_cast<size_t>(write)] = {record.tick + record.delay, record.hasPosition ? record.position : -1};
    // Stored after the entry, with release order, so that whoever sees the new index also sees the
    // finished entry.
    fifo.writeIndex.store(next, std::memory_order_release);
    cleared_[voice][pool] = false;
}

void PlayheadTable::ClearSlot(uint32_t voice, uint32_t pool)
{
    // Every snapshot clears each silent cell: one cleared since its last push is left alone.
    if (!InGrid(voice, pool) || cleared_[voice][pool])
        return;
    PlayheadFIFO& fifo = *fifos_[voice][pool];
    fifo.readIndex.store(0, std::memory_order_relaxed);
    fifo.writeIndex.store(0, std::memory_order_release);
    latest_[voice][pool] = {};
    cleared_[voice][pool] = true;
}

void PlayheadTable::Update()
{
    Update(Platform::Os::TickCountMs());
}

void PlayheadTable::Update(uint32_t now)
{
    for (uint32_t voice = 0; voice < kVoiceCount; ++voice) {
        for (uint32_t pool = 0; pool < kPoolCount; ++pool) {
            if (cleared_[voice][pool])
                continue;
            PlayheadFIFO& fifo = *fifos_[voice][pool];
            int32_t read = fifo.readIndex.load(std::memory_order_relaxed);
            while (read != fifo.writeIndex.load(std::memory_order_acquire)) {
                const PlayheadFIFO::Entry& entry = fifo.entries[static_cast<size_t>(read)];
                // Entries leave in the order they were pushed: one not yet due holds back those
                // behind it, even if their due times are earlier.
                if (!IsDue(entry.dueTick, now))
                    break;
                // When several entries are due in one call, the last one stays.
                latest_[voice][pool] = entry.position >= 0 ? Latest {entry.position, true} : Latest {};
                read = NextIndex(read);
                fifo.readIndex.store(read, std::memory_order_release);
            }
        }
    }
}

PlayheadTable::Latest PlayheadTable::GetLatest(uint32_t voice, uint32_t pool) const
{
    assert(InGrid(voice, pool));
    return InGrid(voice, pool) ? latest_[voice][pool] : Latest {};
}

uint32_t PlayheadTable::CountActiveVoices() const
{
    uint32_t count = 0;
    for (const auto& row : latest_) {
        for (const Latest& latest : row) {
            if (latest.valid) {
                ++count;
                break;
            }
        }
    }
    return count;
}
