/*
 * Draws a check box from state images and leaves pressing and checking to CheckBox. SetImages
 * fills the image slots and sets the size, CurrentImage picks a slot at each draw, and focus
 * changes only ask for a redraw.
 */
#include "ui/composite/PixmapCheckBox.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

namespace UI {

namespace {

bool Usable(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty();
}

// Tests only for a null pointer: an image that was given but is empty stays in place and is not
// replaced from the folder.
void LoadUnlessGiven(std::shared_ptr<DIBits>& image, const String& folder, const char* file)
{
    if (!image)
        image = GetImageResource(folder + file);
}

} // namespace

PixmapCheckBox::PixmapCheckBox(Frame* frame, Window* parent, const String& name, const ImageSettings& settings)
    : CheckBox(frame, parent, name, String(), settings.keyPath)
{
    SetImages(settings);
}

PixmapCheckBox::~PixmapCheckBox() = default;

void PixmapCheckBox::SetImages(const ImageSettings& settings)
{
    // All five slots are overwritten, so a slot left null in the settings drops the image of an
    // earlier call. The overlay has no file in the folder and comes only from the settings.
    normalUnchecked_ = settings.normalUnchecked;
    normalChecked_ = settings.normalChecked;
    pressedUnchecked_ = settings.pressedUnchecked;
    pressedChecked_ = settings.pressedChecked;
    focusOverlay_ = settings.focusOverlay;
    if (!settings.folder.IsEmpty()) {
        LoadUnlessGiven(normalUnchecked_, settings.folder, "Normal_Unchecked.png");
        LoadUnlessGiven(normalChecked_, settings.folder, "Normal_Checked.png");
        LoadUnlessGiven(pressedUnchecked_, settings.folder, "Pressed_Unchecked.png");
        LoadUnlessGiven(pressedChecked_, settings.folder, "Pressed_Checked.png");
    }
    if (Usable(normalUnchecked_))
        SetSize(normalUnchecked_->Width(), normalUnchecked_->Height());
    InvalidateAll();
}

std::shared_ptr<DIBits> PixmapCheckBox::CurrentImage() const
{
    const bool checked = IsChecked();
    if (IsPressed())
        return checked ? pressedChecked_ : pressedUnchecked_;
    return checked ? normalChecked_ : normalUnchecked_;
}

void PixmapCheckBox::OnFocusGained()
{
    CheckBox::OnFocusGained();
    InvalidateAll();
}

void PixmapCheckBox::OnFocusLost()
{
    CheckBox::OnFocusLost();
    InvalidateAll();
}

void PixmapCheckBox::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    if (const std::shared_ptr<DIBits> image = CurrentImage(); Usable(image))
        context.DrawImage(*image, image->Bounds(), {0, 0}, alpha);
    if (IsFocused() && GetFrame()->IsFocusIndicatorVisible() && Usable(focusOverlay_))
        context.DrawImage(*focusOverlay_, focusOverlay_->Bounds(), {0, 0}, alpha);
    // Goes straight to Window, past CheckBox, because the images above are the control's whole
    // appearance.
    Window::Draw(context);
}

} // namespace UI
