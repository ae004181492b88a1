#pragma once

#include "kvbase/util/CheckedValue.h"
#include "ui/core/Window.h"

#include <optional>

namespace UI {

// A plain rectangle filled or outlined in its "Color", which a named palette entry can supply
// together with the opacity. UI thread only.
class Box : public Window {
public:
    // Without bounds the box keeps its position and is 100 x 100.
    Box(Frame* frame, Window* parent, const String& name, bool outlineOnly, int layoutMode,
        checked_value<unsigned> initialColor, std::optional<Rect> bounds = std::nullopt,
        checked_value<String> paletteName = {});
    ~Box() override;

    bool IsFilled() const { return filled_; }
    void Draw(DrawContext& context) override;
    // A palette entry of the name wins over the colour and sets the opacity from its alpha.
    void OnPaletteChanged() override;

private:
    bool filled_;
    checked_value<String> paletteName_;
};

} // namespace UI
