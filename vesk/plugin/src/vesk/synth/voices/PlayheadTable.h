#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace DSP::Vesk {

// One cell's ring of play positions waiting to be shown. A ring of 256
// entries holds at most 255; a full ring drops new entries.
struct PlayheadFIFO {
    static constexpr int32_t kSize = 256;

    struct Entry {
        uint32_t dueTick = 0; // platform millisecond ticks
        int64_t position = 0; // -1: the voice had no position
    };

    std::atomic<int32_t> readIndex {0};
    std::atomic<int32_t> writeIndex {0};
    std::array<Entry, kSize> entries {};
};

} // namespace DSP::Vesk

// The UI side of the editor's play-heads: 32 voices by 4 pools, each cell a
// ring of positions queued with a due time and the latest one that fell due,
// so the display follows what is heard. Everything runs on the UI thread and
// allocates nothing after construction.
class PlayheadTable {
public:
    static constexpr uint32_t kVoiceCount = 32;
    static constexpr uint32_t kPoolCount = 4;

    struct Latest {
        int64_t position = 0;
        bool valid = false;
    };

    // What the element takes from one snapshot cell.
    struct PushRecord {
        uint32_t tick = 0;
        uint32_t delay = 0; // milliseconds the display lags behind the tick
        int64_t position = 0;
        bool hasPosition = false;
    };

    PlayheadTable();

    // Queues the record for tick + delay; outside the grid or into a full ring
    // it is dropped.
    void Push(uint32_t voice, uint32_t pool, const PushRecord& record);
    // Empties the cell's ring and invalidates its latest record.
    void ClearSlot(uint32_t voice, uint32_t pool);
    // Moves every entry due before the platform's tick count into the latest records.
    void Update();
    // The same against a given tick count.
    void Update(uint32_t now);
    // Voice below 32 and pool below 4.
    Latest GetLatest(uint32_t voice, uint32_t pool) const;
    // Voices with at least one valid latest record.
    uint32_t CountActiveVoices() const;

private:
    static bool InGrid(uint32_t voice, uint32_t pool) { return voice < kVoiceCount && pool < kPoolCount; }

    std::array<std::array<std::shared_ptr<DSP::Vesk::PlayheadFIFO>, kPoolCount>, kVoiceCount> fifos_;
    std::array<std::array<Latest, kPoolCount>, kVoiceCount> latest_ {};
    // Empty ring and no latest record since the last ClearSlot: nothing for Update to look at.
    std::array<std::array<bool, kPoolCount>, kVoiceCount> cleared_;
};
