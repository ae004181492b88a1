#pragma once

#include "ui/core/Palette.h"

namespace UI {

// The product's named colours, alphas, flags and integers. UI thread only.
class VeskPalette : public Palette {
public:
    VeskPalette() { VeskPalette::LoadDefaults(); }
    void LoadDefaults() override;
};

} // namespace UI
