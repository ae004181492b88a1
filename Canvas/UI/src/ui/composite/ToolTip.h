#pragma once

#include "ui/core/Window.h"

namespace UI {

// The window that shows tip texts; its skin comes with the composite controls. SetText sizes it
// to the text. UI thread only.
class ToolTip : public Window {
public:
    ToolTip(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}

    void SetText(const String& text)
    {
        text_ = text;
        SetBounds(GetBounds().left, GetBounds().top, 8 + 7 * static_cast<int>(text.Length()), 18);
    }
    String GetTipText() const { return text_; }

private:
    String text_;
};

} // namespace UI
