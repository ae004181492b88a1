#pragma once

#include <cstdint>
#include <vector>

namespace UI {

class VeskController;

// Writes and reads undo snapshots: every element's full state in the order of
// the element set's map (the reference holder too), then the preset marker and
// the preset-modified flag. Little-endian throughout:
//   u32 0x02381239, u16 version 1, u16 flag,
//   per element: u32 n, n bytes of the element's state,
//   u8 marker present, i32 marker value, u8 preset modified.
// Snapshots stay in memory; they are never stored. UI thread.
class StateController {
public:
    static constexpr uint32_t kMagic = 0x02381239u;
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kTrailerSize = 6;

    explicit StateController(VeskController* root) : root_(root) {}

    uint32_t GetSnapshotSize() const;
    // Fills buffer with a snapshot of the current state; false when an element
    // fails to write or the sizes disagree.
    bool CaptureState(std::vector<uint8_t>& buffer, uint16_t flag) const;
    // Announces pending parameter changes, reads the snapshot and lets the
    // preset controller re-derive its selection. False for an empty buffer and
    // whatever ReadSnapshot refuses.
    bool RestoreState(const std::vector<uint8_t>& buffer) const;
    // Refuses another magic, a version other than 1 or a flag above 1 before
    // anything changes; elements read before a later refusal keep their state.
    // Bytes after the trailer give false after everything was applied. The synth
    // element's load mode is (1, active) meanwhile and put back afterwards.
    bool ReadSnapshot(uint32_t size, const uint8_t* bytes) const;

private:
    // Also lists each element's size when asked.
    uint32_t SnapshotSize(std::vector<uint32_t>* sizes) const;

    VeskController* root_;
};

} // namespace UI
