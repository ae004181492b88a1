#pragma once

#include <cstdint>

namespace UI {

// The source over the destination with the source's alpha scaled by factor (0 to 1); the
// result's alpha is their union and its colour the alpha-weighted mix.
uint32_t BlendArgb(uint32_t destination, uint32_t source, float factor);
// The source over the destination at its own alpha: BlendArgb with factor 1.
uint32_t BlendArgbOver(uint32_t destination, uint32_t source);

} // namespace UI
