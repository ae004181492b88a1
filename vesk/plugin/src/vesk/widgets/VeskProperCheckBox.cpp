/*
 * Check box that paints itself from four pictures per style (off or on, normal or pressed), or, in
 * the Screen style, as a label followed by an "On" or "Off" readout. The style number selects the
 * pictures and also steers label placement, focus rectangle and drawing. The palette supplies
 * colours, opacities and label offsets. An optional MIDI map overlay shares the key path kept here
 * and is placed again whenever the bounds change.
 */
#include "vesk/widgets/VeskProperCheckBox.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/MultiText.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// Runs parallel to the rows of kImages: a style number indexes both, so an entry added to one
// needs its counterpart in the other, and the clamps to 0..6 must follow.
const char* const kStyleNames[] = {"Screen", "Disclosure", "Disclosure Down", "Small Power", "Large Power", "Popup",
                                   ""};

// Off normal, off pressed, on normal, on pressed.
const char* const kImages[7][4] = {
    {"UI/png/Skin/CheckBox/CheckBox_Off_Normal.png", "UI/png/Skin/CheckBox/CheckBox_Off_Pressed.png",
     "UI/png/Skin/CheckBox/CheckBox_On_Normal.png", "UI/png/Skin/CheckBox/CheckBox_On_Pressed.png"},
    {"UI/png/Skin/CheckBox/Disclosure_Up_Off_Normal.png", "UI/png/Skin/CheckBox/Disclosure_Up_Off_Pressed.png",
     "UI/png/Skin/CheckBox/Disclosure_Up_On_Normal.png", "UI/png/Skin/CheckBox/Disclosure_Up_On_Pressed.png"},
    {"UI/png/Skin/CheckBox/Disclosure_Down_Off_Normal.png", "UI/png/Skin/CheckBox/Disclosure_Down_Off_Pressed.png",
     "UI/png/Skin/CheckBox/Disclosure_Down_On_Normal.png", "UI/png/Skin/CheckBox/Disclosure_Down_On_Pressed.png"},
    {"UI/png/Skin/CheckBox/SmallPowerButton_Off_Normal.png", "UI/png/Skin/CheckBox/SmallPowerButton_Off_Pressed.png",
     "UI/png/Skin/CheckBox/SmallPowerButton_On_Normal.png", "UI/png/Skin/CheckBox/SmallPowerButton_On_Pressed.png"},
    {"UI/png/Skin/CheckBox/CheckBox_Off_Normal.png", "UI/png/Skin/CheckBox/CheckBox_Off_Pressed.png",
     "UI/png/Skin/CheckBox/CheckBox_On_Normal.png", "UI/png/Skin/CheckBox/CheckBox_On_Pressed.png"},
    {"UI/png/Skin/Buttons/checkbox_off.png", "UI/png/Skin/Buttons/checkbox_off.png",
     "UI/png/Skin/Buttons/checkbox_on_blue.png", "UI/png/Skin/Buttons/checkbox_on_blue.png"},
    {"UI/png/Skin/CheckBox/popover_btn_off_up.png", "UI/png/Skin/CheckBox/popover_btn_off_down.png",
     "UI/png/Skin/CheckBox/popover_btn_on_up.png", "UI/png/Skin/CheckBox/popover_btn_on_down.png"},
};

constexpr unsigned kScreenFont = 2;

// A missing image counts as 0 wide, so layout still works without the picture.
int WidthOf(const std::shared_ptr<DIBits>& image)
{
    return image ? std::max(image->Width(), 0) : 0;
}
int HeightOf(const std::shared_ptr<DIBits>& image)
{
    return image ? std::max(image->Height(), 0) : 0;
}

} // namespace

// The style is clamped before anything else because LoadImages indexes the table with it. Images
// and label font must be set before the box is sized, since the size is taken from them.
VeskProperCheckBox::VeskProperCheckBox(Frame* frame, Window* parent, const String& name, const String& label,
                                       const String& keyPath, int style)
    : CheckBox(frame, parent, name, label, keyPath), style_(std::clamp(style, 0, 6)), keyPath_(keyPath)
{
    // The base binds the constructor's path without the override: keep it for the overlay and
    // the context request.
    LoadImages();
    AddEnumProperty<Style>("Style", kStyleNames, 7, "Style", Style(style_), [this] { OnStyleChanged(); });

    // The overlay asks for its label through this callback, so the text is read when needed rather
    // than copied here.
    connections_.emplace_back(MIDIMapControl::CreateFor(
        *this, keyPath_,
        [this](unsigned& font, String& text, Point& position) { return GetMIDIMapLabel(font, text, position); },
        midiMap_));

    if (MultiText* text = GetLabelWindow()) {
        text->SetFont(style_ == LargePower ? 7u : 10u);
        // Screen paints the label text itself in Draw. The hidden label window still supplies that
        // text and the size.
        if (style_ == Screen)
            text->Hide();
    }
    // Undo steps go to the history only for a check box made with its key path.
    if (!keyPath.IsEmpty()) {
        SetUndoLabels(GetName(), String());
        undoForwarding_ = UndoLabelSignal.connect([this](const String& text) { SendAddToUndoStack(this, text); });
    }
    const MultiText* text = GetLabelWindow();
    // The width is the label's alone, while the height comes from the off image, or from the label
    // for Screen: a label 50 wide with an image 20 high gives 50 by 20.
    const int width = text != nullptr ? text->Width() : 0;
    const int height = style_ == Screen ? (text != nullptr ? text->Height() : 0) : HeightOf(offNormal_);
    SetBounds(GetBounds().left, GetBounds().top, width, height);
    LayoutLabel();
    autoLabelColour = false;
    // Called by hand to give the box its first colours and label offsets.
    OnPaletteChanged();
}

VeskProperCheckBox::VeskProperCheckBox(Frame* frame, Window* parent, const String& name)
    : VeskProperCheckBox(frame, parent, name, String(), String(), LargePower)
{
}

VeskProperCheckBox::~VeskProperCheckBox()
{
    // The handler captures this object, so it is cut off before members and base classes are torn
    // down.
    undoForwarding_.disconnect();
}

void VeskProperCheckBox::LoadImages()
{
    // style_ is clamped to 0..6 wherever it is set, matching the seven rows.
    const auto& names = kImages[style_];
    offNormal_ = GetImageResource(names[0]);
    offPressed_ = GetImageResource(names[1]);
    onNormal_ = GetImageResource(names[2]);
    onPressed_ = GetImageResource(names[3]);
}

// Replacement pictures last until the next style change, which loads the table's row again.
void VeskProperCheckBox::SetImages(const char* offNormal, const char* offPressed, const char* onNormal,
                                   const char* onPressed)
{
    offNormal_ = GetImageResource(offNormal);
    offPressed_ = GetImageResource(offPressed);
    onNormal_ = GetImageResource(onNormal);
    onPressed_ = GetImageResource(onPressed);
    // The label stands by the image's size.
    OnBoundsChanged();
    InvalidateAll();
}

void VeskProperCheckBox::OnStyleChanged()
{
    // An unreadable property falls back to Screen, not to the style held before.
    style_ = std::clamp(int(GetProperty<Style>("Style").ValueOr(Screen)), 0, 6);
    LoadImages();
    InvalidateAll();
}

void VeskProperCheckBox::SetControllerKeyPath(const String& keyPath)
{
    // This copy feeds the context command, so it must change together with the overlay's
    // assignment and the base's path.
    keyPath_ = keyPath;
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
    CheckBox::SetControllerKeyPath(keyPath);
}

// Returns false when there is no label window, leaving the outputs untouched. The position is one
// pixel inside the frame, the same inset Draw uses for the Screen label.
bool VeskProperCheckBox::GetMIDIMapLabel(unsigned& font, String& text, Point& position) const
{
    const MultiText* label = GetLabelWindow();
    if (label == nullptr)
        return false;
    font = 2;
    text = label->GetText();
    const Rect r = GetFrameRect();
    position = {r.left + 1, r.top + 1};
    return true;
}

void VeskProperCheckBox::OnPaletteChanged()
{
    SetColor(GetPaletteColor("ButtonFillColor").value_or(0u));
    fillWhenChecked = GetPaletteBool("CheckBoxFillWhenCheckedBool").value_or(false);
    if (MultiText* label = GetLabelWindow()) {
        label->SetColor(GetPaletteColor(darkLabel ? "DarkLabelTextColor" : "VeskLabelColor").value_or(0u));
        // Opacity is the top byte of VeskLabelColor even when the dark text colour is used:
        // 0x80FFFFFF gives 128.
        label->SetAlpha(uint8_t(GetPaletteColor("VeskLabelColor").value_or(0u) >> 24));
    }
    SetLabelXOffset(GetPaletteInt("CheckBoxLabelXOffsetInt").value_or(0));
    SetLabelYOffset(GetPaletteInt("CheckBoxLabelYOffsetInt").value_or(0));
}

void VeskProperCheckBox::OnEnabledChanged()
{
    // Draw scales the image by this alpha, so a disabled box fades to 145/255, about 57 percent,
    // and its label with it.
    SetAlpha(IsEnabled() ? 255 : 145);
    if (MultiText* label = GetLabelWindow())
        label->SetAlpha(GetAlpha());
    CheckBox::OnEnabledChanged();
}

void VeskProperCheckBox::OnBoundsChanged()
{
    // The base runs first so that the label placement below has the last word. Label coordinates
    // are absolute, hence the frame's corner in each sum.
    CheckBox::OnBoundsChanged();
    MultiText* label = GetLabelWindow();
    const Rect frame = GetFrameRect();
    if (label != nullptr) {
        const int lw = label->Width(), lh = label->Height();
        const int iw = WidthOf(onNormal_), ih = HeightOf(onNormal_);
        // The base keeps the offsets; the palette's are the ones in use.
        const int xoff = GetPaletteInt("CheckBoxLabelXOffsetInt").value_or(0);
        const int yoff = GetPaletteInt("CheckBoxLabelYOffsetInt").value_or(0);
        if (style_ == Disclosure || style_ == DisclosureDown) {
            // The image sits at the right edge, so the label ends 4 pixels before it: width 100,
            // label 40 and image 12 put the label at 44 to 84 and the image at 88, before the
            // palette offset.
            label->SetAbsoluteBounds(frame.left + Width() - lw - iw - 4 + xoff, frame.top + yoff - 1, lw, lh);
        } else if (style_ == Popup) {
            // The box height stands in for the image's width: height 16, spacing 4 and no offset
            // start the label 18 pixels in.
            label->SetAbsoluteBounds(frame.left + (Height() - 1) + labelSpacing + xoff - 1, frame.top + 1, lw, lh);
        } else if (style_ == Popover) {
            // Centred under what shows of the image: a box narrower than its image (the piano
            // view's 13 px "Map" box on a 40 px image) set the label past the box and the view.
            const int shown = std::min(iw, Width());
            label->SetAbsoluteX(frame.left + shown / 2 - lw / 2 + xoff - 3);
            // The label overlaps the image's last 7 rows: a 24 pixel image puts it 17 below the
            // top, before the offset.
            label->SetAbsoluteY(frame.top + ih + yoff - 7);
        }
    }
    if (midiMap_ != nullptr) {
        Point at {frame.left, frame.top};
        if (style_ == Screen && label != nullptr) {
            Canvas* canvas = GetCanvas();
            const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(kScreenFont, false) : nullptr;
            // For Screen the overlay goes 7 pixels past the measured text, so a 30 pixel label
            // puts it at 37. Other styles use the frame's corner.
            at.x += (font ? font->GetStringWidth(label->GetText()) : 0) + 7;
            at.y += 1;
        }
        midiMap_->Place(0, at);
    }
}

Rect VeskProperCheckBox::GetFocusRect() const
{
    Rect r = GetFrameRect();
    if (style_ == Popup) {
        r.top += 2;
    } else {
        r.left += 1;
        r.top += 4;
        r.bottom -= 3;
    }
    return r;
}

bool VeskProperCheckBox::OnRightMouseDown(const MouseEvent&)
{
    // The press is answered with the context command and reported as handled, without calling the
    // base.
    Command::SendStringCommand(this, kContextCommand, keyPath_);
    return true;
}

void VeskProperCheckBox::Draw(DrawContext& context)
{
    const bool checked = IsChecked();
    if (style_ != Screen) {
        const unsigned state = GetPaletteAlpha(checked ? "ButtonPressedAlpha" : "ButtonUnpressedAlpha").value_or(255);
        // The control's alpha and the palette's state alpha multiply: 145 with 128 gives 73.
        const auto alpha = unsigned(std::lround(double(GetAlpha()) / 255.0 * double(state)));
        if (outlineColor) {
            const int h = Height();
            // Three nested one-pixel squares, sized by the height alone: for a height of 20 they
            // span 0 to 19, -1 to 20 and -2 to 21. The colour's top byte is the opacity.
            for (int out = 0; out <= 2; ++out)
                context.DrawRect({-out, h - 1 + out, -out, h - 1 + out}, 0, *outlineColor, *outlineColor >> 24);
        }
        // A press while the right button is held keeps the normal picture.
        const bool pressed = IsPressed() && !IsRightButtonHeld();
        const std::shared_ptr<DIBits>& image = checked ? (pressed ? onPressed_ : onNormal_)
                                                       : (pressed ? offPressed_ : offNormal_);
        if (image && !image->IsEmpty()) {
            const bool right = style_ == Disclosure || style_ == DisclosureDown;
            context.DrawImage(*image, image->Bounds(), {right ? Width() - image->Width() : 0, 0}, alpha);
        }
        // Goes straight to Window, bypassing the drawing of CheckBox, since the image is already
        // painted.
        Window::Draw(context);
        return;
    }
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(kScreenFont, false) : nullptr;
    if (!font)
        return;
    const String label = GetLabelWindow() != nullptr ? GetLabelWindow()->GetText() : String();
    const uint32_t labelColour = GetPaletteColor("VeskLabelColor").value_or(0u);
    const unsigned labelAlpha = IsEnabled() ? labelColour >> 24 : GetPaletteAlpha("VeskDisabledAlpha").value_or(255);
    // While the overlay is enabled the label is left out here, as the overlay gets that text
    // through GetMIDIMapLabel.
    if (midiMap_ == nullptr || !midiMap_->IsEnabled())
        context.DrawText(font.get(), {1, 1}, label, labelColour, labelAlpha);
    const uint32_t readout = GetPaletteColor("VeskReadoutColor").value_or(0u);
    // Placed by the label's measured width even when the label is not drawn, so the readout does
    // not jump: a 30 pixel label puts it at x = 34.
    context.DrawText(font.get(), {font->GetStringWidth(label) + 4, 2}, String(checked ? "On" : "Off"), readout,
                     IsEnabled() ? readout >> 24 : 34u);
}

} // namespace UI
