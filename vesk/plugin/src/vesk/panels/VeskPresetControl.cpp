/*
 * Fits the current preset's name into a fixed width and passes button clicks on to the owner. The
 * constructor makes three child buttons and connects each one's click to a signal of the control.
 * UpdatePresetText does the fitting and keeps its result in displayText_ and fontIndex_. Draw
 * paints just those two, so a preset change shows only after the next UpdatePresetText call.
 */
#include "vesk/panels/VeskPresetControl.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/panels/PatchNames.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

namespace UI {

namespace {

const char* const kBackground = "UI/png/Skin/PresetControl/preset_background.png";

} // namespace

VeskPresetControl::VeskPresetControl(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    presetButton_ = new OnOffButton(frame, this, String("Preset OnOff Button"), Button::Toggle,
                                    static_cast<Controller::BoolParam*>(nullptr));
    const std::shared_ptr<DIBits> background = GetImageResource(String(kBackground));
    // One picture serves all four slots, so toggling the button does not change how the strip
    // looks.
    presetButton_->SetImages(background, background, background, background);
    presetButton_->Clicked.connect([this] { PresetButtonClicked(); });

    nextButton_ = new PixmapButton(frame, this, String("Preset Next Button"));
    nextButton_->SetImages(GetImageResource(String("UI/png/Skin/ComboBox/preset_arrow_next_up.png")),
                           GetImageResource(String("UI/png/Skin/ComboBox/preset_arrow_next_down.png")));
    nextButton_->UnlockWidth();
    nextButton_->UnlockHeight();
    nextButton_->Clicked.connect([this] { NextClicked(); });

    previousButton_ = new PixmapButton(frame, this, String("Preset Previous Button"));
    previousButton_->SetImages(GetImageResource(String("UI/png/Skin/ComboBox/preset_arrow_prev_up.png")),
                               GetImageResource(String("UI/png/Skin/ComboBox/preset_arrow_prev_down.png")));
    previousButton_->UnlockWidth();
    previousButton_->UnlockHeight();
    previousButton_->Clicked.connect([this] { PreviousClicked(); });

    SetLayoutName(String("Layout_PresetControl"));
    LoadOwnLayout();
}

VeskPresetControl::~VeskPresetControl() = default;

// Gives 0 when there is no canvas or font, which counts as fitting: UpdatePresetText then ends at
// font 14 with the full text.
int VeskPresetControl::Measure(int font, const String& text) const
{
    const std::shared_ptr<Font> f = GetCanvas() ? GetCanvas()->GetFont(static_cast<unsigned>(font), true) : nullptr;
    return f ? f->GetStringWidth(text) : 0;
}

void VeskPresetControl::UpdatePresetText(const std::shared_ptr<PresetController>& presets, bool modified)
{
    String category;
    String name;
    if (presets) {
        category = presets->GetSelectedCategory();
        // With nothing selected the controller names the unsaved new patch, so the strip never
        // shows a category with no name after it.
        name = presets->GetSelectedPresetName();
    }
    String full = category != "(Uncategorized)" ? category + " - " + name : name;
    String shortText = name;
    // The mark goes on before measuring, so its width counts towards the limit in both forms.
    if (modified) {
        full = String("* ") + full;
        shortText = String("* ") + shortText;
    }
    int font = 12;
    // Keeps the last index that fits before the first that does not: if 11 and 12 fit and 13
    // measures 190, the result is 12. If 11 is already too wide, font keeps its starting value of
    // 12.
    for (int candidate = 11; candidate <= 14; ++candidate) {
        if (Measure(candidate, full) > kTextWidth)
            break;
        font = candidate;
    }
    // Measured again because 12 may be the untested starting value. The category is dropped before
    // any of the name is elided.
    const String chosen = Measure(font, full) > kTextWidth ? shortText : full;
    displayText_ = ElideToWidth(chosen, kTextWidth, [&](const String& text) { return Measure(font, text); });
    // Draw must use the font the text was elided for, or the text could overrun the width.
    fontIndex_ = font;
    InvalidateAll();
}

void VeskPresetControl::AddToTabOrder(std::map<int, Window*>& tabOrder, int first) const
{
    // Takes three keys in the order preset, previous, next: first = 10 fills 10, 11 and 12,
    // replacing entries already there.
    tabOrder[first] = presetButton_;
    tabOrder[first + 1] = previousButton_;
    tabOrder[first + 2] = nextButton_;
}

void VeskPresetControl::Draw(DrawContext& context)
{
    Window::Draw(context);
    const std::shared_ptr<Font> font = GetCanvas() ? GetCanvas()->GetFont(static_cast<unsigned>(fontIndex_), true)
                                                   : nullptr;
    if (!font)
        return;
    // Centred, then raised by 2 pixels: a height of 24 and a line height of 14 give 5 - 2 = 3.
    const int y = (Height() - font->GetLineHeight()) / 2 - 2;
    context.DrawText(font.get(), {7, y}, displayText_, GetPaletteColor(String("ModKnobTypeNoneColor")).value_or(0),
                     GetEffectiveAlpha());
}

} // namespace UI
