#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>
#include <optional>

namespace UI::Native {

// Fades the floating window of the host that holds the window: its top-level, when another
// window owns that top-level. Alphas up to 50 become 51, so that the window can still be seen
// to be clicked; 255 makes it opaque again. The alpha applied, or nothing when the window
// stands in no owned top-level.
std::optional<uint8_t> SetHostWindowOpacity(NativeWindow window, uint8_t alpha);

} // namespace UI::Native
