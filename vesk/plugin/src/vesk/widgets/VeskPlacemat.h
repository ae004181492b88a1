#pragma once

#include "ui/controls/StretchableBitmap.h"

namespace UI {

// The stretchable plate panels put under groups of controls; the thin-frame style adds a grey
// line along its top edge. Layout type "Placemat". UI thread only.
class VeskPlacemat : public StretchableBitmap {
public:
    enum class Style { Pool = 0, Outline = 1, ThinFrame = 2, Spectrogram = 3 };
    static constexpr const char* kStyleTypeName = "Placemat Style";
    static constexpr const char* kStyleNames[] = {"Pool", "Outline", "Thin Frame", "Spectrogram"};
    static constexpr int kDefaultLineStart = 61;

    VeskPlacemat(Frame* frame, Window* parent, const String& name, Style style = Style::Pool,
                 int lineStart = kDefaultLineStart);
    ~VeskPlacemat() override;

    void Draw(DrawContext& context) override;

    Style GetStyle() const { return style_; }
    int GetLineStart() const { return lineStart_; }

private:
    void OnStyleChanged();

    Style style_;
    int lineStart_;
};

} // namespace UI
