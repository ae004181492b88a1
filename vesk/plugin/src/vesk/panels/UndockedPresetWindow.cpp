/*
 * Paints the floating preset browser's background and, on each change of bounds, resizes that
 * background and the children to the window's new size.
 */
#include "vesk/panels/UndockedPresetWindow.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

UndockedPresetWindow::UndockedPresetWindow(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), background_(std::make_unique<StretchableBits>(
                                       String("UI/png/Skin/Preset/fullview_background_undocked.png"), 10, 300, 210, 10))
{
    // Without an image the window keeps the size it had. The background already exists here, so a
    // bounds change caused by Resize can use it.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        Resize({image->Width(), image->Height()});
}

// Defined here, where StretchableBits is a complete type, as the unique_ptr needs to delete it.
UndockedPresetWindow::~UndockedPresetWindow() = default;

void UndockedPresetWindow::Draw(DrawContext& context)
{
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, {0, Width() - 1, 0, Height() - 1}, {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void UndockedPresetWindow::OnBoundsChanged()
{
    background_->SetSize(Width(), Height());
    for (Window* child : GetChildren()) {
        // A child keeps its own left and top; only its size follows the window.
        const Rect b = child->GetBounds();
        child->SetBounds(b.left, b.top, Width(), Height());
    }
}

} // namespace UI
