#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace UI {

// Planes drawn from rows of characters: '.' transparent, '#' black, 'o' white, 'x' inverting.
// Missing rows and the ends of short rows are transparent.
Native::CursorPlanes DrawCursorPlanes(const char* const* rows, size_t rowCount, Point hotspot);

// The bitmap of a toolkit cursor kind (8, 10, 12-18); nothing for the other kinds.
std::optional<Native::CursorPlanes> CursorShapeForKind(unsigned kind);

// A cursor file of the resource archive: a line "hotspot X Y" and 32 lines of 32 characters as
// above, each ended by a line feed. Nothing for any other text.
std::optional<Native::CursorPlanes> ReadCursorFile(const uint8_t* data, size_t size);

} // namespace UI
