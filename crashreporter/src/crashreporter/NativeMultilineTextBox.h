#pragma once

#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <memory>

namespace UI {

class Font;

// The crash window's comment box: a multi-line edit box of the window system kept over the
// rectangle this window takes in its frame, with the full editing of one (wrapping, scrolling,
// selection, the clipboard). The toolkit draws nothing here; the box draws itself. It is made
// under the frame's native window at the first draw that has one. UI thread only.
class NativeMultilineTextBox : public Window {
public:
    NativeMultilineTextBox(Frame* frame, Window* parent, const String& name);
    ~NativeMultilineTextBox() override;

    // The text in UTF-8; empty and not null when there is none.
    String GetText() const;
    Native::NativeWindow GetControl() const { return control_; }

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

private:
    Rect ControlRect() const;

    std::unique_ptr<Font> font_;
    Native::NativeWindow control_ = 0;
    Native::NativeWindow parent_ = 0;
};

} // namespace UI
