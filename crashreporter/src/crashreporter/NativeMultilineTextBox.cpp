/*
 * Keeps a native edit control in step with a toolkit window. Draw creates the control, or
 * recreates it when the frame has a new native parent; OnBoundsChanged moves it, and GetText reads
 * the text straight from it by messages. control_ and parent_ are set together and are both 0
 * while no control exists.
 */
#include "crashreporter/NativeMultilineTextBox.h"

#include "platform/window/WindowSystem.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/platform/MultilineEditBox.h"

#include <vector>

namespace UI {

namespace {

using namespace Platform::Window;

} // namespace

NativeMultilineTextBox::NativeMultilineTextBox(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name)
{
    FontDescription description(String("MS Shell Dlg"), 12.0f, 1);
    description.kerning = false; // the box places its caret by adding character widths
    font_ = std::make_unique<Font>(frame != nullptr ? frame->GetCanvas() : nullptr, description);
}

// The control was given a pointer to font_, so it is destroyed here, before the members are
// released. IsWindow covers a control that already went with its parent.
NativeMultilineTextBox::~NativeMultilineTextBox()
{
    if (control_ != 0 && WindowSystem::Current().IsWindow(control_))
        WindowSystem::Current().DestroyWindow(control_);
}

Rect NativeMultilineTextBox::ControlRect() const
{
    const Rect box = GetFrameRect();
    const Point offset = GetFrame() != nullptr ? GetFrame()->GetDeviceOffset() : Point {};
    // Shifts from frame to device coordinates: left 10 and right 109 with an offset of 5 become 15
    // and 114, so the size is unchanged.
    return {box.left + offset.x, box.right + offset.x, box.top + offset.y, box.bottom + offset.y};
}

void NativeMultilineTextBox::Draw(DrawContext&)
{
    const Native::NativeWindow host = GetFrame() != nullptr ? GetFrame()->GetNativeWindow() : 0;
    // Under an unchanged parent a draw ends here. After a failed creation parent_ is 0, so the
    // next draw tries again.
    if (host == 0 || host == parent_)
        return;
    WindowSystem& system = WindowSystem::Current();
    // The window system moves no child between parents: the box is made afresh under the new
    // one, keeping its text.
    String text;
    if (control_ != 0) {
        // Read before the control is destroyed, as the text is held nowhere else.
        text = GetText();
        system.DestroyWindow(control_);
    }
    control_ = Native::CreateMultilineEditBox(host, ControlRect());
    parent_ = control_ != 0 ? host : 0;
    if (control_ == 0)
        return;
    system.Send(control_, WM_SETFONT, reinterpret_cast<uint64_t>(font_.get()), 0);
    if (!text.IsEmpty()) {
        const auto wide = text.ToWide();
        system.Send(control_, WM_SETTEXT, 0, reinterpret_cast<int64_t>(wide.get()));
    }
    system.ShowWindow(control_, true, false);
}

void NativeMultilineTextBox::OnBoundsChanged()
{
    // Nothing is lost by returning: Draw asks for the current rectangle when it creates the
    // control.
    if (control_ == 0)
        return;
    const Rect rect = ControlRect();
    WindowSystem::Current().SetClientRect(control_, {rect.left, rect.right, rect.top, rect.bottom});
}

String NativeMultilineTextBox::GetText() const
{
    if (control_ == 0)
        return String("");
    WindowSystem& system = WindowSystem::Current();
    const int64_t length = system.Send(control_, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return String("");
    // One more for the terminating zero: "abc" has length 3, takes a buffer of 4 and ends with a
    // zero at index 3. A negative count is treated as 0 and gives empty text.
    std::vector<char16_t> buffer(static_cast<size_t>(length) + 1);
    const int64_t copied = system.Send(control_, WM_GETTEXT, buffer.size(), reinterpret_cast<int64_t>(buffer.data()));
    buffer[static_cast<size_t>(std::max<int64_t>(0, copied))] = 0;
    return String::FromWide(buffer.data());
}

} // namespace UI
