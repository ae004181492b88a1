/*
 * Builds UI::MouseEvent values straight from a position and raw state bits, so a handler can be
 * called without a window system behind it. The named helpers differ in the event kind they pass
 * to Event, which turns the bits into modifiers. A press sets no button bit by itself: a test
 * whose handler looks at held buttons must pass the bit.
 */
#pragma once

#include "ui/core/MouseEvent.h"

// Mouse events as the frame hands them to a window, for tests that call a widget's handlers
// directly; bits are the toolkit's mouse-state bits (UI::MouseFlag).
namespace TestMouse {

inline UI::MouseEvent Event(UI::MouseEventKind kind, const UI::Point& at, unsigned bits, int wheelDelta = 0)
{
    return UI::MouseEvent(kind, at, UI::MouseModifiers::FromBits(bits), wheelDelta);
}
inline UI::MouseEvent Down(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::LeftDown, at, bits);
}
inline UI::MouseEvent Up(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::LeftUp, at, bits);
}
inline UI::MouseEvent DoubleClick(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::LeftDoubleClick, at, bits);
}
inline UI::MouseEvent RightDown(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::RightDown, at, bits);
}
inline UI::MouseEvent RightUp(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::RightUp, at, bits);
}
inline UI::MouseEvent RightDoubleClick(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::RightDoubleClick, at, bits);
}
inline UI::MouseEvent Move(const UI::Point& at, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::Move, at, bits);
}
// The delta comes before the bits here, the reverse of Event, because it has no default.
inline UI::MouseEvent Wheel(const UI::Point& at, int delta, unsigned bits = 0)
{
    return Event(UI::MouseEventKind::Wheel, at, bits, delta);
}

} // namespace TestMouse
