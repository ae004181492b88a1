#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Window {
struct Message;
}

namespace UI::Native {

// One keyboard shortcut of the menu bar, as the classic accelerator entry.
struct Accelerator {
    static constexpr uint8_t kVirtualKey = 0x01; // FVIRTKEY
    static constexpr uint8_t kShift = 0x04;      // FSHIFT
    static constexpr uint8_t kControl = 0x08;    // FCONTROL
    static constexpr uint8_t kAlt = 0x10;        // FALT

    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// The shortcuts the message loop turns into commands. UI thread only.
class AcceleratorTable {
public:
    explicit AcceleratorTable(std::vector<Accelerator> entries) : entries_(std::move(entries)) {}

    const std::vector<Accelerator>& GetEntries() const { return entries_; }
    // The command of a key press (WM_KEYDOWN or WM_SYSKEYDOWN) whose modifiers, read from the key
    // state now, are exactly the entry's; the first entry that matches wins.
    const Accelerator* Match(const Platform::Window::Message& message) const;

private:
    std::vector<Accelerator> entries_;
};

} // namespace UI::Native
