/*
 * Implements a button whose whole look follows from a style number. The constructors meet in
 * Initialise, which registers the properties, connects their change handlers and applies the first
 * style. ApplyStyle turns a row of the skin table into either fixed images or stretchable slices,
 * and Draw later chooses its path by whether fixed images are present. OnBoundsChanged keeps the
 * slices and the MIDI overlay in step with the button's size. Button and overlay share one label,
 * and OverlayDrawsLabel decides which of them paints it, so it does not appear twice.
 */
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace UI {

namespace {

using B = VeskProperOnOffButton;

// Indexed by the Style value, as is kSkins: a new style needs an entry at the same position in
// both tables, or later styles get the wrong name or skin.
constexpr const char* kStyleNames[B::kStyleCount] = {"Normal",
                                                     "Normal - Red",
                                                     "Round",
                                                     "Round - Small",
                                                     "Round - Extrasmall",
                                                     "Expand",
                                                     "Push Button",
                                                     "Plain",
                                                     "MIDI CC",
                                                     "Picker - Solo",
                                                     "Picker - Mute",
                                                     "Mod",
                                                     "LFO Picker",
                                                     "ENV Picker",
                                                     "ENV Picker Expanded",
                                                     "Envelope Property",
                                                     "LFO On Off",
                                                     "ENV On Off",
                                                     "Undock",
                                                     "Power",
                                                     "Popover",
                                                     "Drop Down",
                                                     "Drop Down LFO",
                                                     "Sample Display",
                                                     "All View Sample Display",
                                                     "Sample",
                                                     "Voice Mode",
                                                     "Global Small",
                                                     "FX Mode",
                                                     "Checkbox",
                                                     "Checkbox Inverted",
                                                     "Checkbox Flipped"};

// Tells ApplyStyle how to load a row: Fixed goes to the base class as four images, NineSlice fills
// slices_, and None loads nothing.
enum class Form { None, Fixed, NineSlice };

// On normal, on pressed, off normal, off pressed (null: left empty); the insets of the nine-slice
// ones. Picker names hold "%1" for the index.
struct Skin {
    Form form;
    // The order matters twice: SliceImage computes an index into it, and ApplyStyle passes the
    // four on to SetImages by position.
    const char* images[4];
    int left = 0, right = 0, top = 0, bottom = 0;
};

// All four states use one picture and the text colour depends on the style alone, so a drop-down
// looks the same whether on, off or pressed.
const Skin kDropDownSkin {
    Form::NineSlice,
    {"UI/png/Skin/ComboBox/lfotype_combobox_closed.png", "UI/png/Skin/ComboBox/lfotype_combobox_closed.png",
     "UI/png/Skin/ComboBox/lfotype_combobox_closed.png", "UI/png/Skin/ComboBox/lfotype_combobox_closed.png"},
    20,
    25,
    0,
    0};
// ApplyStyle reads this with style_ as the index and no further check, which is why style_ is
// passed through ClampStyle wherever it is set here.
const Skin kSkins[B::kStyleCount] = {
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/button_on_up.png", "UI/png/Skin/Buttons/button_on_down.png",
      "UI/png/Skin/Buttons/button_off.png", "UI/png/Skin/Buttons/button_on_down.png"},
     6,
     10,
     5,
     12},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/OnOffButtonRed_On_Normal.png", "UI/png/Skin/Buttons/OnOffButtonRed_On_Pressed.png",
      "UI/png/Skin/Buttons/OnOffButtonRed_Off_Normal.png", "UI/png/Skin/Buttons/OnOffButtonRed_Off_Pressed.png"},
     8,
     8,
     10,
     11},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/RoundButton_On_Normal.png", "UI/png/Skin/Buttons/RoundButton_On_Pressed.png",
      "UI/png/Skin/Buttons/RoundButton_Off_Normal.png", "UI/png/Skin/Buttons/RoundButton_Off_Pressed.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/RoundButtonSmall_Off_Normal.png", "UI/png/Skin/Buttons/RoundButtonSmall_Off_Pressed.png",
      "UI/png/Skin/Buttons/RoundButtonSmall_Off_Normal.png", "UI/png/Skin/Buttons/RoundButtonSmall_Off_Pressed.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/RoundButtonExtraSmall_Off_Normal.png",
      "UI/png/Skin/Buttons/RoundButtonExtraSmall_Off_Pressed.png",
      "UI/png/Skin/Buttons/RoundButtonExtraSmall_Off_Normal.png",
      "UI/png/Skin/Buttons/RoundButtonExtraSmall_Off_Pressed.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/Button_Expand_On_Normal.png", "UI/png/Skin/Buttons/Button_Expand_On_Pressed.png",
      "UI/png/Skin/Buttons/Button_Expand_Off_Normal.png", "UI/png/Skin/Buttons/Button_Expand_Off_Pressed.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/AuxButton_Blue_Normal.png", "UI/png/Skin/Buttons/AuxButton_Blue_Pressed.png",
      "UI/png/Skin/Buttons/AuxButton_Normal.png", "UI/png/Skin/Buttons/AuxButton_Pressed.png"},
     8,
     8,
     6,
     7},
    {Form::None, {}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/MidiCC/midi_ass_on_up.png", "UI/png/Skin/Buttons/MidiCC/midi_ass_on_down.png",
      "UI/png/Skin/Buttons/MidiCC/midi_ass_off_up.png", "UI/png/Skin/Buttons/MidiCC/midi_ass_off_down.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/Button_PickerSolo_On_Normal.png", "UI/png/Skin/Buttons/Button_PickerSolo_On_Pressed.png",
      "UI/png/Skin/Buttons/Button_PickerSolo_Off_Normal.png", "UI/png/Skin/Buttons/Button_PickerSolo_Off_Pressed.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/Button_PickerMute_On_Normal.png", "UI/png/Skin/Buttons/Button_PickerMute_On_Pressed.png",
      "UI/png/Skin/Buttons/Button_PickerMute_Off_Normal.png", "UI/png/Skin/Buttons/Button_PickerMute_Off_Pressed.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/LFOParam/button_on_up.png", "UI/png/Skin/Buttons/LFOParam/button_on_down.png",
      "UI/png/Skin/Buttons/LFOParam/button_off.png", "UI/png/Skin/Buttons/LFOParam/button_off.png"},
     51,
     25,
     0,
     0},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/ModSelector/LFO%1_selected.png", "UI/png/Skin/Buttons/ModSelector/LFO%1_selected.png",
      "UI/png/Skin/Buttons/ModSelector/LFO%1_unselected.png", "UI/png/Skin/Buttons/ModSelector/LFO%1_unselected.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/ModSelector/ENV%1_selected.png", "UI/png/Skin/Buttons/ModSelector/ENV%1_selected.png",
      "UI/png/Skin/Buttons/ModSelector/ENV%1_unselected.png", "UI/png/Skin/Buttons/ModSelector/ENV%1_unselected.png"}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/ModSelector/ENV%1_exp_selected.png",
      "UI/png/Skin/Buttons/ModSelector/ENV%1_exp_selected.png", "UI/png/Skin/Buttons/ModSelector/ENV%1_unselected.png",
      "UI/png/Skin/Buttons/ModSelector/ENV%1_unselected.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/EnvParam/button_on_up.png", "UI/png/Skin/Buttons/EnvParam/button_on_down.png",
      "UI/png/Skin/Buttons/EnvParam/button_off.png", "UI/png/Skin/Buttons/EnvParam/button_off.png"},
     51,
     25,
     0,
     0},
    {Form::None, {}},
    {Form::None, {}},
    {Form::Fixed,
     {"UI/png/Skin/Buttons/undock_on_up.png", "UI/png/Skin/Buttons/undock_on_down.png",
      "UI/png/Skin/Buttons/undock_off_up.png", "UI/png/Skin/Buttons/undock_off_down.png"}},
    {Form::Fixed,
     {"UI/png/Skin/CheckBox/SmallPowerButton_On_Normal.png", "UI/png/Skin/CheckBox/SmallPowerButton_On_Pressed.png",
      "UI/png/Skin/CheckBox/SmallPowerButton_Off_Normal.png", "UI/png/Skin/CheckBox/SmallPowerButton_Off_Pressed.png"}},
    {Form::Fixed,
     {"UI/png/Skin/CheckBox/popover_btn_on_up.png", "UI/png/Skin/CheckBox/popover_btn_on_down.png",
      "UI/png/Skin/CheckBox/popover_btn_off_up.png", "UI/png/Skin/CheckBox/popover_btn_off_down.png"}},
    kDropDownSkin,
    kDropDownSkin,
    kDropDownSkin,
    kDropDownSkin,
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/button_on_up.png", "UI/png/Skin/Buttons/button_on_down.png",
      "UI/png/Skin/Buttons/button_off.png", "UI/png/Skin/Buttons/button_off.png"},
     57,
     25,
     0,
     0},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/Global/voicemode_selected.png", "UI/png/Skin/Buttons/Global/voicemode_selected.png", nullptr,
      nullptr}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/Global/button_on_up.png", "UI/png/Skin/Buttons/Global/button_on_down.png",
      "UI/png/Skin/Buttons/Global/button_off.png", "UI/png/Skin/Buttons/Global/button_off.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/FXMode/fxmode_master.png", "UI/png/Skin/Buttons/FXMode/fxmode_master.png",
      "UI/png/Skin/Buttons/FXMode/fxmode_send.png", "UI/png/Skin/Buttons/FXMode/fxmode_send.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/checkbox_on_white.png", "UI/png/Skin/Buttons/checkbox_on_white.png",
      "UI/png/Skin/Buttons/checkbox_off_preview.png", "UI/png/Skin/Buttons/checkbox_off_preview.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/checkbox_on_blue.png", "UI/png/Skin/Buttons/checkbox_on_blue.png",
      "UI/png/Skin/Buttons/checkbox_off.png", "UI/png/Skin/Buttons/checkbox_off.png"}},
    {Form::NineSlice,
     {"UI/png/Skin/Buttons/checkbox_on_blue.png", "UI/png/Skin/Buttons/checkbox_on_blue.png",
      "UI/png/Skin/Buttons/checkbox_off.png", "UI/png/Skin/Buttons/checkbox_off.png"}},
};

// The styles whose image names contain "%1". Picker - Solo and Picker - Mute have plain names and
// do not belong here.
bool IsPicker(int style)
{
    return style == B::LFOPicker || style == B::ENVPicker || style == B::ENVPickerExpanded;
}
bool IsDropDown(int style)
{
    // A range test: it holds only while the four drop-down styles stay next to each other in the
    // enum, from DropDown to AllViewSampleDisplay.
    return style >= B::DropDown && style <= B::AllViewSampleDisplay;
}
bool IsCheckboxLook(int style)
{
    // Also a range test, so the three checkbox styles must stay adjacent, with Checkbox first and
    // CheckboxFlipped last.
    return style >= B::Checkbox && style <= B::CheckboxFlipped;
}
// The nine-slice styles whose skins follow the button's width.
bool StretchesToWidth(int style)
{
    return style == B::Normal || style == B::NormalRed || style == B::PushButton || IsDropDown(style);
}
// Draw prefers fixed images whenever some are set, so these styles must drop those of an earlier
// style or their slices would not show.
bool ClearsFixedImages(int style)
{
    return style == B::Normal || style == B::NormalRed || style == B::PushButton;
}

// Replaces the first "%1" with the index: "LFO%1_selected.png" with 3 becomes "LFO3_selected.png".
// A name without the mark passes through unchanged. The name must not be null, which holds for the
// Fixed rows, the only ones sent here.
String ImageName(const char* name, int index)
{
    std::string text = name;
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(index));
    return String(text.c_str());
}

// A value out of range becomes Normal, not the nearest valid style: -1 and kStyleCount both give
// Normal.
int ClampStyle(int style)
{
    return style >= 0 && style < B::kStyleCount ? style : B::Normal;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;

} // namespace

VeskProperOnOffButton::VeskProperOnOffButton(Frame* frame, Window* parent, const String& name, const String& label,
                                             int style, const String& keyPath)
    : OnOffButton(frame, parent, name, Momentary, keyPath), style_(ClampStyle(style)), label_(label), keyPath_(keyPath)
{
    // Undo labels are forwarded from the start only if the button is bound to something, which
    // here means a key path that is not empty.
    Initialise(!keyPath.IsEmpty());
}

VeskProperOnOffButton::VeskProperOnOffButton(Frame* frame, Window* parent, const String& name, const String& label,
                                             int style, Controller::BoolParam* param)
    : OnOffButton(frame, parent, name, Momentary, param), style_(ClampStyle(style)), label_(label)
{
    // With a parameter in place of a key path, keyPath_ is not set from an argument, so the
    // overlay and the right-click command work without one until SetControllerKeyPath is called.
    Initialise(param != nullptr);
}

// The cast names the BoolParam overload outright. The null parameter means that undo forwarding
// starts off.
VeskProperOnOffButton::VeskProperOnOffButton(Frame* frame, Window* parent, const String& name)
    : VeskProperOnOffButton(frame, parent, name, String(), Normal, static_cast<Controller::BoolParam*>(nullptr))
{
}

VeskProperOnOffButton::~VeskProperOnOffButton()
{
    // The handler captures this, so it is cut while the button is still whole.
    undoForwarding_.disconnect();
}

// The order matters: the overlay and properties come first, then the font, caption and default
// width that ApplyStyle and the layout work from, and last the height fit, which needs the images
// ApplyStyle loaded.
void VeskProperOnOffButton::Initialise(bool forwardUndo)
{
    pointerInside_ = false;

    // The overlay comes back through midiMap_, the last argument, and the returned connection is
    // kept with the others. The overlay asks for the label through the callback, so it gets the
    // current text and font instead of a copy made here.
    connections_.emplace_back(MIDIMapControl::CreateFor(
        *this, keyPath_,
        [this](unsigned& font, String& text, Point& position) { return GetMIDIMapLabel(font, text, position); },
        midiMap_));

    // The number that goes into the picker image names. A change runs the full style handler
    // because a different number means different image files.
    AddProperty<int>("Index", PropertyType::kInt, 1);
    ConnectChanged("Index", [this] {
        index_ = GetProperty<int>("Index").ValueOr(1);
        OnStyleChanged();
    });
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, kStyleCount, kStyleTypeName, Style(style_), [] {});
    ConnectChanged(kStyleTypeName, [this] { OnStyleChanged(); });
    AddProperty<String>("Label", PropertyType::kString, label_);
    ConnectChanged("Label", [this] {
        label_ = GetProperty<String>("Label").ValueOr(String());
        Relayout();
        InvalidateAll();
    });
    // The handler needs no value of its own: OnBoundsChanged reads all four offsets afresh, and a
    // missing one counts as 0.
    for (const char* offset :
         {"Midi Label X Offset", "Midi Label Y Offset", "Midi Map X Offset", "Midi Map Y Offset"}) {
        AddProperty<int>(offset, PropertyType::kInt, 0);
        ConnectChanged(offset, [this] { Relayout(); });
    }
    // Reads the style back from the property, so that member and property agree before ApplyStyle
    // uses it.
    style_ = ClampStyle(GetProperty<Style>(kStyleTypeName).ValueOr(Normal));

    if (IsPicker(style_))
        SetTracksHover(true);
    distinctDoubleClick = true;
    // Font 2 serves during the set-up and font 10 replaces it at the end, each only if the canvas
    // has it. With neither, labelFont_ stays empty, and the overlay is then given no label.
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && canvas->GetFont(2u, true) != nullptr) {
        labelFont_ = 2u;
        captionFont = 2u;
    }
    SetCaption(label_);
    SetCaptionColors(kWhite, kWhite, kWhite, kWhite);
    // The default width has to be in place before ApplyStyle, which for pickers and Power puts
    // back the width it found on entry.
    SetBounds(GetBounds().left, GetBounds().top, kDefaultWidth, Height());
    ApplyStyle();
    // IsOn is read after clickedSignal has run, so a listener there that changes the state also
    // changes the value sent second.
    connections_.emplace_back(Clicked.connect([this] {
        clickedSignal();
        valueClickedSignal(IsOn());
    }));
    OnPaletteChanged();
    // Comes after ApplyStyle because the height is taken from the images loaded there.
    if (IsPicker(style_))
        FitHeightToImage();
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && canvas->GetFont(10u, true) != nullptr) {
        labelFont_ = 10u;
        captionFont = 10u;
    }
    if (forwardUndo)
        SetUndoForwarding(true);
}

void VeskProperOnOffButton::ApplyStyle()
{
    const Skin& skin = kSkins[style_];
    // Remembered before the images are set, since setting them can change the button's size.
    const int widthBefore = Width();
    if (style_ == MidiCC)
        SetCursor(Cursor::FromKind(unsigned(CursorKind::Link)), true);
    if (skin.form == Form::NineSlice) {
        for (size_t i = 0; i < slices_.size(); ++i) {
            // Emptied first, so a state without a picture does not keep the previous style's
            // slice. Voice Mode relies on this: its two off entries are null.
            slices_[i].reset();
            if (skin.images[i] != nullptr)
                slices_[i] = std::make_shared<StretchableBits>(String(skin.images[i]), skin.left, skin.right, skin.top,
                                                               skin.bottom);
        }
        if (ClearsFixedImages(style_))
            SetImages(nullptr, nullptr, nullptr, nullptr);
    } else if (skin.form == Form::Fixed) {
        const auto image = [&](int i) { return GetImageResource(ImageName(skin.images[i], index_)); };
        SetImages(image(0), image(1), image(2), image(3));
    }
    // Without images Draw goes to DrawOwnLook, and with both locks lifted the button can take on
    // any size.
    if (style_ == Plain) {
        SetCursor(Cursor::FromKind(unsigned(CursorKind::Link)), true);
        UnlockWidth();
        UnlockHeight();
        SetImages(nullptr, nullptr, nullptr, nullptr);
    } else if (IsPicker(style_) || style_ == Power) {
        // The picture is not allowed to decide the width here: the lock is lifted and the earlier
        // width restored, while the height stays as the images left it.
        UnlockWidth();
        SetBounds(GetBounds().left, GetBounds().top, widthBefore, Height());
        if (IsPicker(style_))
            SetCaption(String());
    } else if (IsDropDown(style_)) {
        // The slices were just created and do not know the button's width yet; the new layout pass
        // gives it to them.
        UnlockWidth();
        Relayout();
    }
}

void VeskProperOnOffButton::OnStyleChanged()
{
    style_ = ClampStyle(GetProperty<Style>(kStyleTypeName).ValueOr(Normal));
    // Choosing this style throws the label text away: label_ is emptied while the Label property
    // keeps its value, so a later change of style alone does not bring the text back.
    if (style_ == LFOPicker) {
        SetTracksHover(true);
        label_ = String();
        SetCaption(String());
        UnlockHeight();
    }
    ApplyStyle();
    InvalidateAll();
}

// The property is written first because OnStyleChanged reads the style from there. If the
// property's own handler has already run, the second pass starts from the same value and ends in
// the same look.
void VeskProperOnOffButton::SetStyle(int style)
{
    SetProperty<Style>(kStyleTypeName, Style(ClampStyle(style)));
    OnStyleChanged();
}

// An index the canvas cannot supply is ignored and the old font stays. Both members change
// together, so the overlay's label and the button's caption use one font.
void VeskProperOnOffButton::SetFontIndex(unsigned index)
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr || canvas->GetFont(index, true) == nullptr)
        return;
    labelFont_ = index;
    captionFont = index;
}

void VeskProperOnOffButton::SetUndoForwarding(bool on)
{
    if (!on) {
        undoForwarding_.disconnect();
        return;
    }
    // The test prevents a second subscription, which would send every undo label twice.
    if (!undoForwarding_.connected())
        undoForwarding_ = UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
}

// Rebinds the button: the right-click command uses the new path from now on, the overlay looks up
// the controller assigned to it, and undo forwarding goes on even if the constructor left it off.
void VeskProperOnOffButton::SetControllerKeyPath(const String& keyPath)
{
    keyPath_ = keyPath;
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
    SetUndoForwarding(true);
    OnOffButton::SetControllerKeyPath(keyPath);
}

void VeskProperOnOffButton::SetIcon(std::shared_ptr<DIBits> icon)
{
    // A null icon removes the current one, as Draw skips the icon when the pointer is empty.
    icon_ = std::move(icon);
    InvalidateAll();
}

void VeskProperOnOffButton::AddUndoEntry()
{
    // The LFO picker is refitted after the base call, because FitHeightToImage chooses its image
    // by the on state at that moment.
    OnOffButton::AddUndoEntry();
    if (style_ == LFOPicker)
        FitHeightToImage();
}

void VeskProperOnOffButton::FitHeightToImage()
{
    // For the picker styles the pressed and normal "on" pictures are the same file, so measuring
    // the pressed one gives the right height. Without an image the height becomes 0.
    const std::shared_ptr<DIBits>& image = IsOn() ? GetOnPressedImage() : GetOffImage();
    // The fixed images lock the height: the fit replaces it.
    SetHeight(image ? std::max(image->Height(), 0) : 0);
    Relayout();
    InvalidateAll();
}

void VeskProperOnOffButton::OnBoundsChanged()
{
    OnOffButton::OnBoundsChanged();
    // Slices without a picture are null and skipped. This runs before the overlay test below, so a
    // button with no overlay still stretches its skin.
    if (StretchesToWidth(style_))
        for (const auto& slice : slices_)
            if (slice)
                slice->SetWidth(Width());
    const auto offset = [this](const char* name) { return GetProperty<int>(name).ValueOr(0); };
    if (midiMap_ == nullptr)
        return;
    // Centred under the button, then shifted: a button 80 wide and 20 high, an overlay 30 wide and
    // offsets of 5 and 2 give x = 40 + 5 - 15 = 30 and y = 20 + 2 = 22.
    midiMapPosition_ = {Width() / 2 + offset("Midi Map X Offset") - midiMap_->Width() / 2,
                        Height() + offset("Midi Map Y Offset")};
    // The map offsets are in the position already; the label ones move the overlay's label.
    midiMap_->SetLabelOffset({offset("Midi Label X Offset"), offset("Midi Label Y Offset")});
    // The position above is relative to the button. Adding the frame's corner converts it: x = 30
    // with a frame that starts at 100 puts the overlay at 130.
    const Rect frame = GetFrameRect();
    // The overlay is centred below the button: so is its field (left-aligned, it hung half the
    // overlay's width to the left, past a panel's edge for a button near it).
    midiMap_->Place(1, {frame.left + midiMapPosition_.x, frame.top + midiMapPosition_.y});
}

// Centres the text across the width and sets it a little above the middle: for an 80 by 24 button,
// text 31 wide and a line height of 12, x = 40 - 15 = 25 and y = 12 - 3 - 4 = 5. Without a font
// both measures count as 0.
Point VeskProperOnOffButton::GetLabelPosition() const
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(labelFont_.value_or(0u), false) : nullptr;
    const int t = font ? font->GetStringWidth(label_) : 0;
    const int f = font ? font->GetLineHeight() : 0;
    return {Width() / 2 - t / 2, Height() / 2 - f / 4 - 4};
}

// Answers the overlay's request for the label. False means there is no font to name, and the three
// outputs are left untouched.
bool VeskProperOnOffButton::GetMIDIMapLabel(unsigned& font, String& text, Point& position) const
{
    if (!labelFont_)
        return false;
    font = *labelFont_;
    text = label_;
    const Rect frame = GetFrameRect();
    if (style_ == Power) {
        position = {frame.left, frame.top};
    } else {
        // The frame's corner is added because GetLabelPosition is relative to the button; the
        // overlay's copy then starts 2 pixels left of and 1 above the button's own text.
        const Point at = GetLabelPosition();
        position = {frame.left + at.x - 2, frame.top + at.y - 1};
    }
    return true;
}

Rect VeskProperOnOffButton::GetFocusRect() const
{
    Rect r = GetFrameRect();
    // Trims the focus rectangle for this skin: a frame from 10 to 89 becomes 11 to 88, and the
    // bottom edge moves up by 3.
    if (style_ == PushButton) {
        r.left += 1;
        r.right -= 1;
        r.bottom -= 3;
    }
    return r;
}

void VeskProperOnOffButton::OnPaletteChanged()
{
    // An entry missing from the palette counts as 0. For the pressed and unpressed alphas this
    // makes the label at the end of DrawOwnLook fully transparent.
    unpressedAlpha_ = GetPaletteAlpha("ButtonUnpressedAlpha").value_or(0);
    pressedAlpha_ = GetPaletteAlpha("ButtonPressedAlpha").value_or(0);
    disabledAlpha_ = GetPaletteAlpha("VeskDisabledAlpha").value_or(0);
    textColor_ = GetPaletteColor("ButtonTextColor").value_or(0u);
    fillColor_ = GetPaletteColor("ButtonFillColor").value_or(0u);
}

bool VeskProperOnOffButton::OnRightMouseDown(const MouseEvent& event)
{
    // The command goes out before the base class handles the click, and the result is the base's
    // alone.
    Command::SendStringCommand(this, kContextCommand, keyPath_);
    return OnOffButton::OnRightMouseDown(event);
}

void VeskProperOnOffButton::OnMouseEnter()
{
    pointerInside_ = true;
    InvalidateAll();
}

void VeskProperOnOffButton::OnMouseLeave()
{
    pointerInside_ = false;
    InvalidateAll();
}

void VeskProperOnOffButton::OnPulse(int phase, uint8_t alpha)
{
    // Only stored here; the end of DrawOwnLook turns the two values into a blinking label colour.
    pulsePhase_ = phase;
    pulseAlpha_ = alpha;
    InvalidateAll();
}

// Works out the slot from the state: on is 0, off is 2, and pressed adds 1, so off and pressed
// gives 3. The empty pointer is static because the function returns a reference, which must
// outlive the call.
const std::shared_ptr<DIBits>& VeskProperOnOffButton::SliceImage(bool pressed) const
{
    static const std::shared_ptr<DIBits> none;
    const std::shared_ptr<StretchableBits>& slice = slices_[(IsOn() ? 0 : 2) + (pressed ? 1 : 0)];
    return slice ? slice->GetImage() : none;
}

// The font is part of the test because GetMIDIMapLabel refuses without one: the overlay then has
// no label to show and the button must draw its own.
bool VeskProperOnOffButton::OverlayDrawsLabel() const
{
    return midiMap_ != nullptr && midiMap_->IsVisible() && labelFont_.has_value();
}

void VeskProperOnOffButton::DrawLabelCentred(DrawContext& context, const Rect& area, uint32_t color, unsigned alpha)
{
    if (OverlayDrawsLabel())
        return; // two copies a pixel or two apart, white and yellow, read as neither
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(labelFont_.value_or(0u), false) : nullptr;
    if (!font || label_.IsEmpty())
        return;
    // Text 31 wide in an area 71 wide starts (71 - 31) / 2 = 20 from its left edge. The text is
    // not shortened: if it is wider than the area the offset is negative and it sticks out on both
    // sides.
    const Point at {area.left + (area.Width() - font->GetStringWidth(label_)) / 2,
                    area.top + (area.Height() - font->GetLineHeight()) / 2};
    context.DrawText(font.get(), at, label_, color, alpha);
}

void VeskProperOnOffButton::Draw(DrawContext& context)
{
    // Checkbox looks go to DrawOwnLook even if fixed images are present, because their text sits
    // beside the picture.
    if (HasImages() && !IsCheckboxLook(style_)) {
        if (OverlayDrawsLabel())
            PixmapButton::Draw(context); // the skin without the caption the overlay draws
        else
            OnOffButton::Draw(context);
    } else
        DrawOwnLook(context);
    // Drawn over either look and one pixel above the centre.
    if (icon_)
        context.DrawImage(*icon_, icon_->Bounds(),
                          {(Width() - icon_->Width()) / 2, (Height() - icon_->Height()) / 2 - 1}, GetEffectiveAlpha());
    Window::Draw(context);
}

// Each group of styles has its own branch that ends in a return, so the code at the bottom serves
// only the styles that no branch has claimed.
void VeskProperOnOffButton::DrawOwnLook(DrawContext& context)
{
    const int w = Width(), h = Height();
    const bool on = IsOn();
    const unsigned alpha = GetEffectiveAlpha();
    const auto palette = [this](const char* name) { return GetPaletteColor(name).value_or(0u); };
    const auto drawImage = [&](const std::shared_ptr<DIBits>& image, Point at) {
        if (image && !image->IsEmpty())
            context.DrawImage(*image, image->Bounds(), at, alpha);
    };
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(labelFont_.value_or(0u), false) : nullptr;

    if (style_ == Plain) {
        DrawLabelCentred(context, LocalBounds(), palette(on ? "VeskHighlightColor" : "VeskLabelColor"), alpha);
        const uint32_t outline = palette(on ? "VeskHighlightColor" : "VeskReadoutColor");
        context.DrawRect(LocalBounds(), 0, outline, outline >> 24);
        return;
    }
    // The flipped checkbox has its picture on the left and the text 2 pixels after it. Otherwise
    // the picture is at the right edge and the text starts at 0: with a width of 80 and a 16-pixel
    // picture, the picture is at 64.
    if (IsCheckboxLook(style_) || style_ == MidiCC) {
        const std::shared_ptr<DIBits>& image = SliceImage(IsPressed());
        const int iw = image ? image->Width() : 0;
        drawImage(image, {style_ == CheckboxFlipped ? 0 : w - iw, 0});
        if (font && !label_.IsEmpty() && !OverlayDrawsLabel())
            context.DrawText(font.get(), {style_ == CheckboxFlipped ? iw + 2 : 0, 1}, label_,
                             style_ == Checkbox ? palette("VeskAccentColor") : kWhite, alpha);
        return;
    }
    if (style_ == Mod || style_ == EnvelopeProperty || style_ == Sample || style_ == GlobalSmall) {
        // While the overlay is visible the skin is left out, but the label code below still runs
        // and makes its own test.
        if (midiMap_ == nullptr || !midiMap_->IsVisible())
            drawImage(SliceImage(IsPressed()), {0, 0});
        const char* color = "ModButtonTextOffColor";
        // On takes priority over pressed, so the colours that depend on the style appear only
        // while an "off" button is held down.
        if (on)
            color = "ModButtonTextOnColor";
        else if (IsPressed())
            color = style_ == EnvelopeProperty ? "ModKnobTypeEnvColor"
                    : style_ == Mod            ? "ModKnobTypeLFOColor"
                                               : "ModKnobTypeNoneColor";
        // The area is smaller at the right and bottom than at the left and top, which moves the
        // text up and left: a width of 80 gives columns 2 to 73.
        DrawLabelCentred(context, {2, w - 7, 1, h - 8}, palette(color), alpha);
        return;
    }
    if (IsDropDown(style_)) {
        drawImage(SliceImage(IsPressed()), {0, 0});
        if (!font || label_.IsEmpty())
            return;
        const uint32_t color = palette(style_ == DropDownLFO ? "LFOColor" : "VeskDropDownTextOn");
        // For a width of 100 the text area runs from 5 to 89, which is 85 pixels.
        const Rect area {5, w - 1 - 10, 1, h - 1 - 9};
        const int aw = area.Width(), ah = area.Height();
        const int t = font->GetStringWidth(label_), f = font->GetLineHeight();
        if (style_ == DropDown || style_ == DropDownLFO) {
            const int y = area.top + (ah - f) / 2 + 1;
            // Text that fits is right-aligned: 40 pixels in an 85-pixel area start at 5 + 85 - 40
            // - 1 = 49. Longer text, or text exactly as wide as the area, starts at the left and
            // goes through ElideText.
            if (t < aw)
                context.DrawText(font.get(), {area.left + aw - t - 1, y}, label_, color, alpha);
            else
                context.DrawText(font.get(), {area.left, y}, font->ElideText(label_, aw, 0), color, alpha);
        } else if (style_ == SampleDisplay) {
            context.DrawText(font.get(), {area.left, area.top + (ah - f) / 2}, font->ElideText(label_, aw, 0), color,
                             alpha);
        } else {
            // Adding half the spare height twice puts the text near the bottom: with a button
            // height of 30 and a line height of 12, y = 1 + 4 + 4 - 1 = 8, which leaves one row of
            // the area free below.
            context.DrawText(font.get(), {area.left + (aw - t) / 2, area.top + (ah - f) / 2 + (ah - f) / 2 - 1},
                             font->ElideText(label_, aw, 0), color, alpha);
        }
        return;
    }
    if (style_ == VoiceMode) {
        const bool lit = on || IsPressed();
        // Takes slot 0 or 1 directly and not through SliceImage, because the off slots of this
        // skin are empty and a pressed "off" button must still light up. Unlit, it shows only its
        // label.
        if (const auto& slice = slices_[IsPressed() ? 1 : 0]; lit && slice)
            drawImage(slice->GetImage(), {0, 0});
        DrawLabelCentred(context, LocalBounds(), palette(lit ? "ModButtonTextOnColor" : "ModButtonTextOffColor"),
                         alpha);
        return;
    }
    // A pressed push button moves one pixel right and down. The same shift is applied to skin and
    // label so that they move together.
    const bool shifted = style_ == PushButton && IsVisuallyPressed();
    const Point shift = shifted ? Point {1, 1} : Point {0, 0};
    drawImage(SliceImage(IsVisuallyPressed()), shift);
    if (label_.IsEmpty() || IsPicker(style_) || style_ == Power || !font || OverlayDrawsLabel())
        return;
    const Point at = GetLabelPosition();
    // Scales the palette's alpha by the button's own: 128 with a palette value of 204 gives 128 /
    // 255 * 204 = 102.4, rounded to 102.
    const auto labelAlpha = unsigned(std::lround(double(alpha) / 255.0 * double(on ? pressedAlpha_ : unpressedAlpha_)));
    // During a pulse the label of a lit button changes colour at the halfway mark: alpha 127 uses
    // fillColor_, 128 uses textColor_. Phase 0 means no blinking.
    const bool blink = on && pulsePhase_ != 0 && pulseAlpha_ < 128;
    context.DrawText(font.get(), {at.x + shift.x, at.y + shift.y}, label_, blink ? fillColor_ : textColor_, labelAlpha);
}

} // namespace UI
