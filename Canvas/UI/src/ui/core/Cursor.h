#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>
#include <memory>

namespace UI {

enum class CursorKind : unsigned {
    Arrow = 0,
    Wait = 1,
    Link = 2,
    SizeAll = 3,
    SizeNESW = 4,
    SizeNS = 5,
    SizeNWSE = 6,
    SizeWE = 7,
    Span = 8,
    IBeam = 9,
    Hidden = 10,
    Cross = 11,
    ZoomIn = 12,
    ZoomOut = 13,
    VerticalRange = 14,
    HorizontalRange = 15,
    Crosshair = 16,
    Grab = 17,
    GrabToo = 18, // the same open hand
    Lasso = 19,
    MagicWand = 20,
};

// A native cursor of the toolkit's own. A failed one holds the shared arrow, which it never destroys.
class CustomCursorResource {
public:
    // Badge 1 adds a plus, 2 a minus, to the 5 x 5 square at badgePosition; the badge pixels invert.
    static std::shared_ptr<CustomCursorResource> FromBitmap(Size size, Point hotspot, const uint8_t* andPlane,
                                                            const uint8_t* xorPlane, int badge, Point badgePosition);
    // A cursor file of the resource archive ("UI/Cursors/<id>.cursor").
    static std::shared_ptr<CustomCursorResource> FromResource(int resourceId);

    CustomCursorResource(bool valid, Native::NativeCursor handle) : valid_(valid), handle_(handle) {}
    CustomCursorResource(const CustomCursorResource&) = delete;
    CustomCursorResource& operator=(const CustomCursorResource&) = delete;
    ~CustomCursorResource();

    bool IsValid() const { return valid_; }
    Native::NativeCursor GetHandle() const { return handle_; }

private:
    bool valid_;
    Native::NativeCursor handle_;
};

// The mouse cursor a window shows: a kind and a variant (0 plain, 1 plus badge, 2 minus badge).
// Cheap to copy; native cursors are made once per process and shared. Equal by kind and variant.
// UI thread only.
class Cursor {
public:
    // The arrow.
    Cursor() : handle_(SharedArrow()) {}

    // Every failure (an unknown kind, a cursor that cannot be made) gives the arrow with kind 0.
    static Cursor FromKind(unsigned kind, int variant = 0);

    unsigned GetKind() const { return kind_; }
    int GetVariant() const { return variant_; }
    Native::NativeCursor GetNativeHandle() const { return handle_; }

    bool operator==(const Cursor& other) const { return kind_ == other.kind_ && variant_ == other.variant_; }

    void Apply() const;
    static void ApplyArrow();
    // (0, 0) when the position cannot be read.
    static Point GetCursorScreenPosition();

    // The platform's arrow, loaded on first need and kept for the process.
    static Native::NativeCursor SharedArrow();

private:
    unsigned kind_ = 0;
    std::shared_ptr<CustomCursorResource> resource_;
    int variant_ = 0;
    Native::NativeCursor handle_ = 0;
};

// Shows a cursor for as long as it lives, the arrow again on every way out. UI thread only.
class ScopedCursor {
public:
    explicit ScopedCursor(const Cursor& cursor) { cursor.Apply(); }
    ~ScopedCursor() { Cursor::ApplyArrow(); }
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
};

} // namespace UI
