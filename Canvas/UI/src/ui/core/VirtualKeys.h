#pragma once

// The Windows virtual-key codes the value controls answer, as the frame delivers them.
namespace UI::VirtualKey {
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kF2 = 0x71;
// The host window reports the keypad's Enter apart from the main one.
inline constexpr int kKeypadEnter = 0x1000;
} // namespace UI::VirtualKey
