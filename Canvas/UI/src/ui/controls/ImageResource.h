#pragma once

#include "kvbase/util/text/String.h"

#include <memory>

namespace UI {

class DIBits;

// The skin image of that resource name (through the override folder when enabled), decoded
// once and shared while anyone holds it; the cache itself keeps no image alive. Null when the
// resource is missing or does not decode. UI thread only.
std::shared_ptr<DIBits> GetImageResource(const String& name);

} // namespace UI
