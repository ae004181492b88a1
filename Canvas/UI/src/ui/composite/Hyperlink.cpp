#include "ui/composite/Hyperlink.h"

#include "kvbase/util/DocumentOpener.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/VirtualKeys.h"

namespace UI {

Hyperlink::Hyperlink(Frame* frame, Window* parent, const String& name, const String& text, const String& target,
                     const String& paletteColorName, unsigned font, int layoutRecordLevel, bool rightAligned)
    : Window(frame, parent, name), text_(text), target_(target), paletteColorName_(paletteColorName), font_(font),
      rightAligned_(rightAligned)
{
    SetLayoutMode(layoutRecordLevel);
    SetCursorWithOverride(Cursor::FromKind(static_cast<unsigned>(CursorKind::Link)), false);
    OnPaletteChanged();
    FitSize();
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::FitSize()
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(font_, true) : nullptr;
    if (font)
        Resize({font->GetStringWidth(text_), font->GetLineHeight()});
}

void Hyperlink::SetLink(const String& text, const String& target)
{
    text_ = text;
    target_ = target;
    Invalidate();
}

void Hyperlink::Activate()
{
    Clicked();
    if (!target_.IsEmpty())
        Util::ShellOpen(target_);
}

void Hyperlink::Draw(DrawContext& context)
{
    Window::Draw(context);
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(font_, false) : nullptr;
    if (!font)
        return;
    const int x = rightAligned_ ? Width() - font->GetStringWidth(text_) : 0;
    context.DrawText(font.get(), {x, 0}, text_, color_, GetEffectiveAlpha());
}

void Hyperlink::OnPaletteChanged()
{
    if (paletteColorName_.IsEmpty())
        return;
    if (const std::optional<uint32_t> color = GetPaletteColor(paletteColorName_)) {
        color_ = *color;
        Invalidate();
    }
}

bool Hyperlink::OnMouseDown(const MouseEvent&)
{
    GetFrame()->SetCaptureWindow(this);
    return true;
}

bool Hyperlink::OnMouseUp(const MouseEvent& event)
{
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    GetFrame()->ReleaseCapture();
    if (event.position.x >= 0 && event.position.x <= Width() - 1 && event.position.y >= 0 &&
        event.position.y <= Height() - 1)
        Activate();
    return true;
}

bool Hyperlink::OnKeyDown(int key, unsigned, int)
{
    if (key != VirtualKey::kKeypadEnter)
        return false;
    Activate();
    return true;
}

} // namespace UI
