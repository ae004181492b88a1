#pragma once

#include "ui/core/Geometry.h"

#include <cstdint>

namespace UI {

// What happened to the mouse. The numbers are those the plug-in's mouse record carries across the
// host boundary, so they stay as they are.
enum class MouseEventKind : uint8_t {
    LeftDown = 0,
    LeftUp = 1,
    LeftDoubleClick = 2,
    RightDown = 3,
    RightUp = 4,
    RightDoubleClick = 5,
    Move = 6,
    Wheel = 7,
    // The pointer is over the frame and only the cursor is to be set: no window receives it.
    CursorUpdate = 8,
};

// One button or key held during a mouse event; the values are the toolkit's mouse-state bits.
enum class MouseModifier : uint8_t { Left = 1, Middle = 2, Right = 4, Control = 8, Shift = 16, Alt = 32 };

// The buttons and keys held when a mouse event happened, as the window system reported them with
// the event: a widget reads them here instead of asking for the key state later, when the keys
// may already have changed.
class MouseModifiers {
public:
    constexpr MouseModifiers() = default;
    constexpr MouseModifiers(MouseModifier modifier) : bits_(static_cast<uint8_t>(modifier)) {}
    // From the toolkit's mouse-state bits (MouseFlag); bits that name nothing are dropped.
    static constexpr MouseModifiers FromBits(unsigned bits)
    {
        MouseModifiers modifiers;
        modifiers.bits_ = static_cast<uint8_t>(bits & kAll);
        return modifiers;
    }
    constexpr unsigned Bits() const { return bits_; }

    constexpr bool Has(MouseModifier modifier) const { return (bits_ & static_cast<uint8_t>(modifier)) != 0; }
    constexpr bool Left() const { return Has(MouseModifier::Left); }
    constexpr bool Middle() const { return Has(MouseModifier::Middle); }
    constexpr bool Right() const { return Has(MouseModifier::Right); }
    constexpr bool Control() const { return Has(MouseModifier::Control); }
    constexpr bool Shift() const { return Has(MouseModifier::Shift); }
    constexpr bool Alt() const { return Has(MouseModifier::Alt); }
    constexpr bool HoldsButton() const { return Left() || Middle() || Right(); }

    friend constexpr MouseModifiers operator|(MouseModifiers a, MouseModifiers b)
    {
        return FromBits(a.bits_ | b.bits_);
    }
    friend constexpr bool operator==(MouseModifiers a, MouseModifiers b) { return a.bits_ == b.bits_; }

private:
    static constexpr unsigned kAll = 63;
    uint8_t bits_ = 0;
};

constexpr MouseModifiers operator|(MouseModifier a, MouseModifier b)
{
    return MouseModifiers(a) | MouseModifiers(b);
}

// One mouse event on its way from the window system to a window: what happened, where, with which
// buttons and keys held, where the drag it belongs to began, and for the wheel how far it turned.
// The frame routes it in frame coordinates; a window receives its position in its own.
struct MouseEvent {
    MouseEventKind kind = MouseEventKind::Move;
    Point position;
    MouseModifiers modifiers;
    // Where the button held in this drag went down, in the coordinates of position; the position
    // itself when no drag is on. The frame fills it in.
    Point dragStart;
    // Wheel: 120 a notch, positive away from the user.
    int wheelDelta = 0;

    constexpr MouseEvent() = default;
    constexpr MouseEvent(MouseEventKind kind, const Point& position, MouseModifiers modifiers = {}, int wheelDelta = 0)
        : kind(kind), position(position), modifiers(modifiers), dragStart(position), wheelDelta(wheelDelta)
    {
    }

    // The same event seen from another window: position moved to at, the drag start with it.
    constexpr MouseEvent At(const Point& at) const
    {
        MouseEvent moved = *this;
        moved.position = at;
        moved.dragStart = {dragStart.x + at.x - position.x, dragStart.y + at.y - position.y};
        return moved;
    }

    constexpr bool IsPress() const
    {
        return kind == MouseEventKind::LeftDown || kind == MouseEventKind::LeftDoubleClick ||
               kind == MouseEventKind::RightDown || kind == MouseEventKind::RightDoubleClick;
    }
};

} // namespace UI
