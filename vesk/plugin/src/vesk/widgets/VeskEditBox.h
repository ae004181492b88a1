#pragma once

#include "ui/composite/Edit.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class StretchableBits;
class Text;

// The product's text field: four looks in palette colours (a skinned frame for Popup, a dotted
// underline for MIDI CC), a caption to its left and fixed heights per look. Layout type
// "Edit Box". UI thread only.
class VeskEditBox : public Edit {
public:
    enum Style : int { Default = 0, Alternate = 1, Popup = 2, MIDICC = 3 };
    static constexpr const char* kStyleTypeName = "Edit Style";

    VeskEditBox(Frame* frame, Window* parent, const String& name, const String& label = String(),
                const String& text = String(), int style = Default, bool multiLine = false);
    ~VeskEditBox() override;

    // Every left-button press, before the edit's own handling.
    boost::signals2::signal<void()> clicked;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    std::optional<int> GetCharacterIndexAt(const Point& point) const override;

    // The inner text's width in its font.
    int GetTextWidth() const;
    int GetStyle() const { return style_; }
    Text* GetLabelWindow() const { return labelText_; }
    uint32_t GetBorderColor() const { return borderColor_; }
    uint32_t GetBackgroundColor() const { return backgroundColor_; }

private:
    int style_;
    uint32_t borderColor_ = 0;
    uint32_t backgroundColor_ = 0;
    std::shared_ptr<StretchableBits> frameImage_;
    Text* labelText_ = nullptr; // the parent's
    boost::signals2::scoped_connection labelConnection_;
};

} // namespace UI
