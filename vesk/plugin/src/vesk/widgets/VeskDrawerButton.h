#pragma once

#include "ui/controls/OnOffButton.h"

namespace UI {

class Text;

// The tab that opens and closes one of the editor's drawers: an on/off button bound to a boolean
// parameter (on: open) whose clickable area and focus frame are narrowed to the visible tab of
// its style's images. Layout type "Drawer Button". UI thread only.
class VeskDrawerButton : public OnOffButton {
public:
    enum class Style { GLOBAL = 0, KEYBOARD = 1, TOOLS = 2, SAMPLE = 3, MASTER = 4, LITE = 5, MOD = 6 };
    static constexpr const char* kStyleTypeName = "Drawer Button Style";
    static constexpr const char* kStyleNames[] = {"GLOBAL", "KEYBOARD", "TOOLS", "SAMPLE", "MASTER", "LITE", "MOD"};

    VeskDrawerButton(Frame* frame, Window* parent, const String& name, Style style = Style::GLOBAL);
    ~VeskDrawerButton() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    // The on/off button's re-layout of overlay children does not apply to a tab.
    void OnBoundsChanged() override {}
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;

    Style GetStyle() const { return style_; }
    // Where the visible tab lies in the image, for the current style; (0, 0) and 0 for none.
    Point GetTabOrigin() const;
    int GetTabLength() const;
    Text* GetLabelText() const { return labelText_; }

private:
    Style style_;
    Text* labelText_ = nullptr;
};

} // namespace UI
