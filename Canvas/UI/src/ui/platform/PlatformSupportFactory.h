#pragma once

#include "kvbase/util/CheckedValue.h"
#include "ui/core/Geometry.h"

#include <array>
#include <cstdint>
#include <map>

namespace UI::Native {

using NativeWindow = uintptr_t; // 0: none
using NativeCursor = uintptr_t; // 0: none

// The standard cursors every platform offers.
enum class StandardCursor { Arrow, Wait, Hand, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, IBeam, Cross };

// A monochrome 32 x 32 cursor: rows top to bottom, most significant bit leftmost.
struct CursorPlanes {
    static constexpr int kSide = 32;
    static constexpr int kPlaneBytes = kSide * kSide / 8;
    std::array<uint8_t, kPlaneBytes> andPlane {};
    std::array<uint8_t, kPlaneBytes> xorPlane {};
    Point hotspot;
};

// What the toolkit core asks of the windowing system. This one is headless: it keeps every
// answer in memory, and tests set the foreground window, the window under a point, the mouse
// position and the clock. UI thread only.
class PlatformSupportFactory {
public:
    static PlatformSupportFactory& Instance();

    // 0 when the cursor cannot be loaded or created.
    NativeCursor LoadStandardCursor(StandardCursor kind);
    NativeCursor CreateCursor(const CursorPlanes& planes);
    void DestroyCursor(NativeCursor cursor);
    void SetCurrentCursor(NativeCursor cursor) { current_ = cursor; }
    NativeCursor GetCurrentCursor() const { return current_; }

    // Invalid when the position cannot be read.
    checked_value<Point> GetCursorPosition() const { return cursorPosition_; }
    NativeWindow GetForegroundWindow() const { return foreground_; }
    NativeWindow WindowFromPoint(const Point& screenPoint) const;
    // Milliseconds, wrapping at 32 bits.
    uint32_t GetTickCount() const { return ticks_; }

    // Headless controls.
    void SetCursorPosition(const checked_value<Point>& position) { cursorPosition_ = position; }
    void SetForegroundWindow(NativeWindow window) { foreground_ = window; }
    void SetWindowUnderAllPoints(NativeWindow window) { windowUnder_ = window; }
    void SetTickCount(uint32_t ticks) { ticks_ = ticks; }
    void SetCursorCreationFails(bool fails) { creationFails_ = fails; }
    // Native cursors created so far, standard ones included.
    int CreatedCursorCount() const { return created_; }
    // The planes a created cursor was made from; null for standard or unknown cursors.
    const CursorPlanes* GetCursorPlanes(NativeCursor cursor) const;

private:
    PlatformSupportFactory() = default;

    std::map<NativeCursor, CursorPlanes> bitmapCursors_;
    std::map<StandardCursor, NativeCursor> standardCursors_;
    NativeCursor nextCursor_ = 1;
    NativeCursor current_ = 0;
    int created_ = 0;
    bool creationFails_ = false;
    checked_value<Point> cursorPosition_ {Point {}};
    NativeWindow foreground_ = 0;
    NativeWindow windowUnder_ = 0;
    uint32_t ticks_ = 0;
};

} // namespace UI::Native
