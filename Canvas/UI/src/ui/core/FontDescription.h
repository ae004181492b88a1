#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <optional>

namespace UI {

// Which face, which size and how to rasterise it. A plain value, copied freely.
struct FontDescription {
    FontDescription() = default;
    FontDescription(const String& faceName, float size, int32_t antiAlias)
        : faceName(faceName), size(size), antiAlias(antiAlias)
    {
    }

    // Two descriptions with one key are one font for the text image cache; the fallback face
    // and kerning are not part of it. The CRC sits in the upper 16 bits.
    uint32_t GetKey() const;

    String filePath;                  // empty: the face is found by name
    std::optional<int32_t> faceIndex; // absent: face 0
    String faceName;
    String fallbackFaceName;
    float size = 12.0f; // pixels
    int32_t systemRenderer = 0;
    int32_t antiAlias = 0;
    int32_t hinting = 0;
    bool forceAutoHinter = false;
    bool kerning = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

} // namespace UI
