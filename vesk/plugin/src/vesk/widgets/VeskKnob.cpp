/*
 * Shows a value as a turning tick with a label and a readout beside it, and converts that value to
 * and from text as a number, note name, note length or pan position. Construct loads the images,
 * registers the layout properties, then creates the texts and the MIDI map control as siblings of
 * the knob, so their visibility and position must be kept in step by hand. Text changes run
 * through SetReadoutText into Relayout, because the text's width decides where it goes. Keys,
 * wheel and drags move either the integer position or the controller's value, with gestures and
 * undo labels around those edits. The siblings can go first, so methods check their pointers.
 */
#include "vesk/widgets/VeskKnob.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "kvbase/util/text/NoteNames.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <cmath>
#include <numbers>

namespace UI {

namespace {

// Radians to either side of straight up, about 136 degrees, which leaves a gap at the bottom of
// the dial.
constexpr float kAngleSpan = 2.38f;
// Pixels; SetLabelText elides a longer label to this width.
constexpr int kLabelWidth = 70;

// The order of each list is the order of the enum or scale number it names. RegisterProperties
// passes the list lengths as plain numbers and its handlers clamp to the same limits, so a new
// entry means changing the list, the count and the clamp together.
const char* const kModeNames[] = {"Numeric", "Midi", "Beat Sync", "Pan"};
const char* const kPlacementNames[] = {"Above", "Below", "Right"};
const char* const kStyleNames[] = {"Normal", "Small", "Mod", "FX", "Macro"};
const char* const kNotchNames[] = {"None", "Top", "Gain - Normal", "Gain - Send"};
const char* const kScalingNames[] = {"Linear", "Log",  "Ratio Linear", "Ratio Log",
                                     "Sqrt",   "Cbrt", "Qrrt",         "Mirror Log"};

// The images of one knob style, and the point in the knob's own pixels about which the tick turns.
struct StyleSkins {
    const char* back;
    const char* overlay;
    const char* notch;
    float cx, cy;
};
// Indexed by Style, so the rows keep the order of kStyleNames.
constexpr StyleSkins kSkins[] = {
    {"UI/png/Skin/Knobs/mod_knob_back.png", "UI/png/Skin/Knobs/mod_knob_back.png",
     "UI/png/Skin/Knobs/Knob_Notch_Normal.png", 30.5f, 29.5f},
    {"UI/png/Skin/Knobs/small_knob_back.png", "UI/png/Skin/Knobs/small_knob_back.png",
     "UI/png/Skin/Knobs/Knob_Notch_Normal.png", 13.5f, 12.5f},
    {"UI/png/Skin/Knobs/mod_knob_back.png", "UI/png/Skin/Knobs/mod_knob_back.png",
     "UI/png/Skin/Knobs/Knob_Notch_Normal.png", 30.5f, 29.5f},
    {"UI/png/Skin/Knobs/KnobFX_Background_0.png", "UI/png/Skin/Knobs/KnobFX_Background_1.png",
     "UI/png/Skin/Knobs/Knob_Notch_FX.png", 17.75f, 17.75f},
    {"UI/png/Skin/Knobs/macroknob_back.png", "UI/png/Skin/Knobs/macroknob_back.png",
     "UI/png/Skin/Knobs/Knob_Notch_Normal.png", 13.5f, 12.0f},
};
constexpr const char* kGainNotch = "UI/png/Skin/Knobs/Knob_Notch_Gain_Normal.png";
constexpr const char* kSendNotch = "UI/png/Skin/Knobs/Knob_Notch_Gain_Send.png";

const StyleSkins& SkinsOf(int style)
{
    // A style outside 0 to 4 takes the nearest row instead of reading past the table.
    return kSkins[std::clamp(style, 0, 4)];
}

double RoundHalfAway(double x)
{
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    return x < 0 ? std::trunc(x - 0.5) : std::trunc(x + 0.5);
}

int ClampToInt(double x)
{
    // Converting a double beyond int's range is undefined in C++, so the limits are applied before
    // the cast.
    return int(std::clamp(x, -2147483648.0, 2147483647.0));
}

Native::PlatformSupportFactory& Platform()
{
    return Native::PlatformSupportFactory::Instance();
}

std::optional<float> FloatOf(const Window& window, const char* property)
{
    // An unset property becomes an empty optional, which callers treat as "use the built-in step"
    // and not as zero.
    const auto value = window.GetProperty<float>(property);
    return value ? std::optional<float>(*value) : std::nullopt;
}

String Formatted(float value, int decimals)
{
    // A negative count of decimals is taken as none.
    return String("%1").ArgFloat(value, std::max(decimals, 0), 'f');
}

// Characters the entry is told to refuse: every printable ASCII letter, punctuation mark and
// symbol (and, for numbers, the blank) but the ones the mode reads.
std::vector<uint8_t> RefusedCharacters(VeskKnob::Mode mode, bool beatSync)
{
    std::vector<uint8_t> refused;
    for (int c = 0x20; c < 0x7F; ++c) {
        // Digits are accepted in every mode and so never reach the tests below.
        if (std::isdigit(c))
            continue;
        const auto ch = char(c);
        bool kept = false;
        if (mode == VeskKnob::Midi)
            kept = c == '#' || (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g') || c == ' ';
        else if (mode == VeskKnob::BeatSync)
            kept = std::string_view("#./Tbt ").find(ch) != std::string_view::npos;
        else
            kept = ch == ',' || ch == '-' || ch == '.' || (beatSync && ch == '/');
        if (!kept)
            refused.push_back(uint8_t(c));
    }
    return refused;
}

} // namespace

VeskKnob::VeskKnob(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath,
                   Style style, ReadoutPlacement placement, bool notch, Mode mode, int decimals, int readoutXOffset)
    : Knob(frame, parent, name, label, keyPath, decimals), style_(style), placement_(placement),
      readoutXOffset_(readoutXOffset), mode_(mode), notchType_(notch ? Top : NoNotch), notchFlag_(notch),
      keyPath_(keyPath), displayName_(name)
{
    // The members must already hold style, placement and mode here, because Construct seeds the
    // properties from them.
    Construct(label, notch);
    if (!keyPath.IsEmpty())
        MakeUndoRoute();
}

VeskKnob::VeskKnob(Frame* frame, Window* parent, const String& name, const String& label, Controller::FloatParam* param,
                   Style style, ReadoutPlacement placement, bool notch, Mode mode, int decimals, int readoutXOffset)
    : Knob(frame, parent, name, label, param, decimals), style_(style), placement_(placement),
      readoutXOffset_(readoutXOffset), mode_(mode), notchType_(notch ? Top : NoNotch), notchFlag_(notch),
      displayName_(name)
{
    Construct(label, notch);
    // A knob built without a parameter gets no undo route until SetControllerKeyPath gives it a
    // path that isn't empty.
    if (param != nullptr)
        MakeUndoRoute();
}

VeskKnob::VeskKnob(Frame* frame, Window* parent, const String& name)
    : VeskKnob(frame, parent, name, String(), static_cast<Controller::FloatParam*>(nullptr), Normal, Below, false,
               Numeric, 1, 0)
{
}

VeskKnob::~VeskKnob() = default;

void VeskKnob::Construct(const String& label, bool notch)
{
    // The toolkit knob's own texts give way to the siblings below.
    ShowLabel(false);
    // Hiding only stops the base knob from showing its texts; label_ and readoutText_ are separate
    // windows created in RegisterProperties.
    ShowReadout(false);
    LoadSkins(notch);
    // Set before RegisterProperties, which takes the value as the seed of "Tick Radius Offset".
    // The smaller face needs the tick drawn 2.2 pixels nearer the centre.
    if (style_ == Small)
        tickOffset_ = -2.2f;
    RegisterProperties(label);
}

void VeskKnob::LoadSkins(bool notch)
{
    const StyleSkins& skins = SkinsOf(style_);
    backgroundImage_ = GetImageResource(skins.back);
    overlayImage_ = GetImageResource(skins.overlay);
    notchImage_ = GetImageResource(notch ? skins.notch : kGainNotch);
}

void VeskKnob::ReloadNotch()
{
    // The two gain types have images of their own; the other types use the image of the current
    // style, so this depends on style_ as well as notchType_.
    notchImage_ = GetImageResource(notchType_ == GainNormal ? kGainNotch
                                   : notchType_ == GainSend ? kSendNotch
                                                            : SkinsOf(style_).notch);
}

void VeskKnob::RegisterProperties(const String& label)
{
    // Shared by the handlers whose property moves the texts as well as the picture. It is copied
    // into each of them, so it outlives this method.
    const auto redraw = [this] {
        Relayout();
        InvalidateAll();
    };
    // Each property is added with the field's present value and connected afterwards; its handler
    // then reads the property back, with a fallback if it is unset. The texts don't exist yet at
    // this point, which the methods called by the handlers allow for.
    AddProperty<String>("Label", PropertyType::kString, label);
    ConnectChanged("Label", [this] { SetLabelText(GetProperty<String>("Label").ValueOr(String())); });
    AddProperty<int>("Readout X-Offset", PropertyType::kInt, readoutXOffset_);
    ConnectChanged("Readout X-Offset", [this, redraw] {
        readoutXOffset_ = GetProperty<int>("Readout X-Offset").ValueOr(0);
        redraw();
    });
    AddEnumProperty<Mode>("Mode", kModeNames, 4, "Mode", mode_, [this] {
        // A property can hold a number outside the enum, so it is clamped before it is stored as a
        // Mode.
        mode_ = Mode(std::clamp(int(GetProperty<Mode>("Mode").ValueOr(Numeric)), 0, 3));
        UpdateReadout();
        InvalidateAll();
    });
    AddEnumProperty<ReadoutPlacement>(
        "Readout Placement", kPlacementNames, 3, "Readout Placement", placement_, [this, redraw] {
            placement_ = ReadoutPlacement(
                std::clamp(int(GetProperty<ReadoutPlacement>("Readout Placement").ValueOr(Below)), 0, 2));
            // Choosing Right also turns left alignment on; choosing another placement afterwards
            // leaves that flag as it is.
            if (placement_ == Right)
                readoutLeftAligned_ = true;
            redraw();
        });
    AddEnumProperty<Style>("Knob Style", kStyleNames, 5, "Knob Style", style_, [this, redraw] {
        style_ = Style(std::clamp(int(GetProperty<Style>("Knob Style").ValueOr(Normal)), 0, 4));
        // LoadSkins knows only the notch flag, not the notch type, so a gain type has to put its
        // own image back afterwards.
        LoadSkins(notchFlag_);
        if (notchType_ == GainNormal || notchType_ == GainSend)
            ReloadNotch();
        if (style_ == Small)
            tickOffset_ = -2.2f;
        redraw();
    });
    AddEnumProperty<NotchType>("Notch Type", kNotchNames, 4, "Notch Type", notchType_, [this] {
        const auto type = NotchType(std::clamp(int(GetProperty<NotchType>("Notch Type").ValueOr(NoNotch)), 0, 3));
        if (type == notchType_)
            return;
        notchType_ = type;
        ReloadNotch();
        InvalidateAll();
    });
    // The property is unsigned, so a negative count is raised to 0 first; otherwise it would wrap
    // to a huge number.
    AddProperty<unsigned>("Decimal Places", PropertyType::kUInt, unsigned(std::max(readoutDecimals, 0)));
    ConnectChanged("Decimal Places", [this] {
        readoutDecimals = int(GetProperty<unsigned>("Decimal Places").ValueOr(0u));
        UpdateReadout();
    });
    AddProperty<String>("Units", PropertyType::kString, units_);
    ConnectChanged("Units", [this] { SetUnits(GetProperty<String>("Units").ValueOr(String())); });
    AddEnumProperty<int>("Scaling", kScalingNames, 8, "Scaling", GetScaleType(), [this] {
        SetScaleType(std::clamp(GetProperty<int>("Scaling").ValueOr(0), 0, 7));
        InvalidateAll();
    });
    const std::pair<const char*, std::optional<float>*> optionalFloats[] = {{"Keyboard Delta", &keyboardDelta_},
                                                                            {"Control Res", &controlRes_},
                                                                            {"Control Res Coarse", &controlResCoarse_},
                                                                            {"Control Res Fine", &controlResFine_}};
    // One seed for each row of the table above, in the same order. The seed goes to the property
    // and the field isn't written here, so an empty field keeps its fallback, such as the 100
    // positions in StepPosition, until the property changes.
    const float seeds[] = {200.0f, 1.0f, 10.0f, 0.1f};
    for (size_t i = 0; i < std::size(optionalFloats); ++i) {
        const auto [property, field] = optionalFloats[i];
        AddProperty<float>(property, PropertyType::kFloat, seeds[i]);
        // The captured pointer names a member of this knob. Clearing the property empties the
        // field again, which brings the built-in step back.
        ConnectChanged(property, [this, property, field] { *field = FloatOf(*this, property); });
    }
    AddProperty<float>("Wheel Multiplier", PropertyType::kFloat, 10.0f);
    ConnectChanged("Wheel Multiplier", [this] {
        const std::optional<float> m = FloatOf(*this, "Wheel Multiplier");
        // Unset and zero are both ignored and leave the multiplier as it was, since zero would
        // make the wheel do nothing.
        if (m && *m != 0.0f)
            wheelMultiplier = *m;
    });
    AddProperty<float>("Tick Radius Offset", PropertyType::kFloat, tickOffset_);
    ConnectChanged("Tick Radius Offset", [this] {
        tickOffset_ = FloatOf(*this, "Tick Radius Offset").value_or(0.0f);
        InvalidateAll();
    });

    // Created before the texts, so a learn-mode change that came in between would find label_ null
    // and be dropped by UpdateTextAppearance.
    midiMap_ = new MIDIMapControl(GetFrame(), GetParent(), GetName() + String(" MIDI Map Control"));
    midiMap_->SetEnabled(false);
    midiMap_->FindAssignedController(keyPath_);
    // The parent holds these siblings and may destroy them before the knob; each destroying signal
    // clears the pointer, and the null tests elsewhere rely on that.
    connections_.emplace_back(midiMap_->destroying.connect([this] { midiMap_ = nullptr; }));
    connections_.emplace_back(midiMap_->learnModeChanged.connect([this] { UpdateTextAppearance(); }));

    // Angles run counter-clockwise from the right, as in mathematics, so pi/2 is straight up. The
    // range goes from about 226 degrees, lower left, over the top to about -46 degrees, lower
    // right.
    SetAngleRange(std::numbers::pi_v<float> / 2 + kAngleSpan, std::numbers::pi_v<float> / 2 - kAngleSpan);

    label_ = new Text(GetFrame(), GetParent(), GetName() + String(" Label Text"), String(), 10u, 0, std::nullopt,
                      std::nullopt, std::nullopt, true);
    readoutText_ = new Text(GetFrame(), GetParent(), GetName() + String(" Readout Text"), String(), 10u, 0,
                            std::nullopt, std::nullopt, std::nullopt, true);
    const uint32_t readout = GetPaletteColor("VeskReadoutColor").value_or(0xFFFFFFFFu);
    // The palette packs alpha in the top byte. The colour is made opaque and the alpha handed over
    // separately: 0x80FFFFFF becomes opaque white at alpha 128.
    readoutText_->SetColor(readout | 0xFF000000u);
    readoutText_->SetAlpha(uint8_t(readout >> 24));
    connections_.emplace_back(label_->destroying.connect([this] { label_ = nullptr; }));
    connections_.emplace_back(readoutText_->destroying.connect([this] { readoutText_ = nullptr; }));
    connections_.emplace_back(readoutText_->doubleClicked.connect([this] { RunInlineEdit(); }));
    if (placement_ == Right)
        readoutLeftAligned_ = true;
    // The text can be filled only now that both windows exist; before that these calls return
    // without doing anything.
    SetLabelText(label);
    UpdateReadout();
    OnPaletteChanged();
}

void VeskKnob::MakeUndoRoute()
{
    // One connection per knob. A second key path would otherwise add another listener and each
    // edit would be put on the undo stack twice.
    if (undoConnection_.connected())
        return;
    // As stored values, so that a layout's labels (an empty prefix) still win over these.
    SetStoredValue(String("UndoPrefix"), std::any(displayName_));
    SetStoredValue(String("UndoUnits"), std::any(String()));
    // UndoLabelSignal is how the edits below report themselves: they emit a label, and this
    // connection forwards it with the knob as its source.
    undoConnection_ = UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
}

void VeskKnob::SetControllerKeyPath(const String& keyPath)
{
    // The path is also kept here, because the MIDI map control and the context menu command are
    // given it directly.
    keyPath_ = keyPath;
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
    // An empty path makes no route, but it doesn't take down one that exists already.
    if (!keyPath.IsEmpty())
        MakeUndoRoute();
    Knob::SetControllerKeyPath(keyPath);
}

void VeskKnob::OnControllerChanged()
{
    UpdateReadout();
}

float VeskKnob::GetValue() const
{
    return GetController()->GetValue();
}

std::pair<float, float> VeskKnob::GetKnobCentre() const
{
    return {SkinsOf(style_).cx, SkinsOf(style_).cy};
}

// --- text --------------------------------------------------------------------------------------

const std::array<String, 48>& VeskKnob::NoteValueNames()
{
    // Three names to a length, so index = 3 * length + 0 for triplet, 1 for plain or 2 for dotted.
    // "1/4" is length 10, which puts "1/4T" at 30, "1/4" at 31 and "1/4." at 32. Built once, on
    // first use.
    static const std::array<String, 48> names = [] {
        const char* const lengths[] = {"1/4096", "1/2048", "1/1024", "1/512", "1/256", "1/128", "1/64", "1/32",
                                       "1/16",   "1/8",    "1/4",    "1/2",   "1",     "2",     "4",    "8"};
        std::array<String, 48> made;
        for (size_t i = 0; i < 16; ++i) {
            made[3 * i] = String(lengths[i]) + String("T");
            made[3 * i + 1] = String(lengths[i]);
            made[3 * i + 2] = String(lengths[i]) + String(".");
        }
        return made;
    }();
    return names;
}

std::optional<int> VeskKnob::ParseNoteValue(const String& text)
{
    // The match is exact, including the capital T: "1/8." gives 29, while "1/8t" gives nothing
    // until the caller has raised the letter.
    const auto& names = NoteValueNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return int(i);
    return std::nullopt;
}

int VeskKnob::MapIntRangeRounded(double x, double a0, double a1, double b0, double b1)
{
    // An empty source range has no slope and would divide by zero, so it maps to the start of the
    // target.
    if (a0 == a1)
        return ClampToInt(RoundHalfAway(b0));
    // Linear, with either range allowed to run downwards: 5 from 0..10 onto 47..0 is 23.5 and
    // gives 24. An x outside the source is carried on beyond the target, so callers clamp where
    // that matters.
    return ClampToInt(RoundHalfAway(b0 + (x - a0) / (a1 - a0) * (b1 - b0)));
}

std::optional<unsigned> VeskKnob::FindName(const std::vector<String>& names, const String& text)
{
    // Both sides lowered: the names are written capitalised ("Numeric").
    const String lower = text.ToLower();
    // The first match wins if two names differ only in case.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].ToLower() == lower)
            return unsigned(i);
    return std::nullopt;
}

void VeskKnob::UpdateReadout()
{
    if (readoutText_ == nullptr)
        return;
    // The last step joins units and text in SetReadoutText, so the branches below build the bare
    // value. Their order matters: the pan form is tested before "-Inf", and the plain number is
    // what remains.
    const value_range<float> range = GetValueRange();
    const float lo = range.first, hi = range.last;
    const float value = GetController()->GetValue();
    String text;
    if (mode_ == BeatSync) {
        // The ends are sorted first because std::clamp needs its lower limit below its upper one,
        // and the value range may run downwards.
        const float v = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
        // Note indices run against the value: lo shows noteIndexLast_ and hi shows
        // noteIndexFirst_. With indices 18 to 36 and a range of 0 to 1, 0.5 gives 36 + 0.5 * (18 -
        // 36) = 27, which is "1/8T". Equal ends would divide by zero, so they show the last index.
        const int index = lo == hi ? noteIndexLast_
                                   : ClampToInt(RoundHalfAway(noteIndexLast_ + double(v - lo) / double(hi - lo) *
                                                                                   (noteIndexFirst_ - noteIndexLast_)));
        text = NoteValueNames()[size_t(std::clamp(index, 0, 47))];
    } else if (mode_ == Midi) {
        text = MIDI::FormatNoteName(ClampToInt(RoundHalfAway(value)), true);
    } else if (PanReadout()) {
        // A tiny remainder of a drag or a conversion counts as the centre instead of showing as
        // "0.0 R". Away from it the side letter replaces the sign.
        if (std::fabs(value) < 0.00001f)
            text = centreText_;
        else
            text = Formatted(std::fabs(value), readoutDecimals) + String(value < 0 ? " L" : " R");
    } else if (minusInfinityAtMinimum_ && value <= lo) {
        text = String("-Inf");
    } else {
        text = String(showPlusSign_ && value > 0 ? "+" : "") + Formatted(value, readoutDecimals);
    }
    SetReadoutText(text);
}

void VeskKnob::SetReadoutText(const String& text)
{
    if (readoutText_ == nullptr)
        return;
    // Every all-zero text loses its sign, whatever the decimals.
    const std::string_view bytes(text.CStr(), text.Length());
    // True for "-0" and "-0.00" but not for "-0.01", "-Inf" or a lone "-". Rounding makes such
    // texts: -0.004 at two decimals prints as "-0.00".
    const bool negativeZero = bytes.size() > 1 && bytes[0] == '-' &&
                              bytes.find_first_not_of("0.", 1) == std::string_view::npos &&
                              bytes.find('0') != std::string_view::npos;
    const String shown = negativeZero ? text.Mid(1) : text;
    // Units go on after the sign test, which has to see the number alone. The new text may have
    // another width, so the layout follows.
    readoutText_->SetText(String("%1%2").Arg(shown).Arg(units_));
    Relayout();
}

bool VeskKnob::ApplyTypedText(const String& typed)
{
    // Nothing is written until the text has given a finite value, so a false return means the knob
    // was left alone.
    const value_range<float> range = GetController()->GetRange();
    const float lo = range.first, hi = range.last;
    std::optional<float> value;
    if (mode_ == BeatSync) {
        // A text naming no note value changes nothing (index 0 lies above the range).
        if (const std::optional<int> index = ParseNoteValue(typed.ReplaceChar('t', 'T')))
            value = lo + float(*index - noteIndexLast_) / float(noteIndexFirst_ - noteIndexLast_) * (hi - lo);
    } else if (mode_ == Midi) {
        value = float(MIDI::ParseNoteName(typed));
    } else {
        String text = typed.Trimmed();
        float multiplier = 1.0f;
        // Thousands: "1.5k" gives 1500. The k is looked for first and must be the last character.
        if (text.EndsWith(String("k"), false)) {
            text = text.Left(text.Length() - 1);
            multiplier = 1000.0f;
        }
        if (PanReadout() && text.IndexOf('c', 0, false)) {
            text = String("0");
        } else if (PanReadout() && text.EndsWith(String("l"), false)) {
            // The left side is negative, so "30L" gives -30. Negating the multiplier keeps a
            // factor already found.
            text = text.Left(text.Length() - 1);
            multiplier = -multiplier;
        } else if (PanReadout() && text.EndsWith(String("r"), false)) {
            text = text.Left(text.Length() - 1);
        }
        // Units are optional in the typed text. They are compared trimmed, since they may be
        // stored with a leading blank for display.
        const String units = units_.Trimmed();
        if (!units.IsEmpty() && text.EndsWith(units))
            text = text.Left(text.Length() - units.Length());
        const checked_value<double> number = text.ToDouble();
        if (number && std::isfinite(*number)) {
            // The second finiteness test is needed after narrowing: 1e300 is finite as a double
            // but doesn't fit a float.
            const auto narrowed = float(*number * multiplier);
            if (std::isfinite(narrowed))
                value = narrowed;
        }
    }
    if (!value || !std::isfinite(*value))
        return false;
    BeginGesture();
    // Quantizing comes before clamping, as rounding can step over an end: with whole-number
    // snapping and a maximum of 9.6, 9.6 rounds to 10 and is brought back to 9.6.
    SetValue(std::clamp(QuantizeValue(*value), std::min(lo, hi), std::max(lo, hi)));
    EndGesture();
    // Sent after the gesture has closed, and also when the typed value equals the old one.
    UndoLabelSignal(String("Knob %1 Changed via Inline Edit").Arg(displayName_));
    return true;
}

void VeskKnob::RunInlineEdit()
{
    if (readoutText_ == nullptr)
        return;
    String text;
    // Note names and lengths are edited as they are shown. Numbers are written out anew without
    // units or side letter, so a pan value left of centre starts as a negative number, and with
    // five decimals where the readout has any, so confirming an untouched text loses little
    // precision.
    if (mode_ == Midi || mode_ == BeatSync) {
        text = readoutText_->GetLabelText();
    } else {
        const float value = GetController()->GetValue();
        text = String(showPlusSign_ && value > 0 ? "+" : "") + Formatted(value, readoutDecimals > 0 ? 5 : 0);
    }
    const Rect r = readoutText_->GetFrameRect();
    // Frame coordinates, matching the frame handed to the editor.
    const Point centre {r.left + r.Width() / 2, r.top + r.Height() / 2};
    if (Platform().RunInlineTextEdit(*GetFrame(), centre, text, 40, RefusedCharacters(mode_, mode_ == BeatSync), 0, 0))
        ApplyTypedText(text);
    // Runs after a cancel too: the keyboard returns to the knob, and the readout is rebuilt from
    // the controller whether or not the text was accepted.
    TakeFocus();
    UpdateReadout();
}

// --- setters -------------------------------------------------------------------------------------

void VeskKnob::SetLabelText(const String& text)
{
    if (label_ == nullptr)
        return;
    // The elided text is what the label keeps, so GetLabelAnchor reports the shortened form. A new
    // width needs a new layout.
    label_->SetText(label_->Elide(text, kLabelWidth, 0));
    Relayout();
}

void VeskKnob::SetLabelVisible(bool visible)
{
    if (labelHidden_ == !visible)
        return;
    labelHidden_ = !visible;
    UpdateTextAppearance();
}

void VeskKnob::SetReadoutLeftAligned(bool on)
{
    if (readoutLeftAligned_ == on)
        return;
    // Relayout reads this only for the Right placement.
    readoutLeftAligned_ = on;
    Relayout();
}

void VeskKnob::SetMinusInfinityAtMinimum(bool on)
{
    if (minusInfinityAtMinimum_ == on)
        return;
    minusInfinityAtMinimum_ = on;
    UpdateReadout();
}

void VeskKnob::SetNotchType(NotchType type)
{
    if (notchType_ == type)
        return;
    notchType_ = type;
    InvalidateAll();
}

void VeskKnob::SetBeatSync(bool on)
{
    // Turning it off while the mode is Midi or Pan does nothing, because the knob isn't in beat
    // sync then.
    if (on == (mode_ == BeatSync))
        return;
    // Leaving beat sync ends in Numeric, whatever the mode was before it was entered.
    mode_ = on ? BeatSync : Numeric;
    if (!on)
        wheelMultiplier = 1.0f;
    UpdateReadout();
}

void VeskKnob::SetNoteIndexRange(int first, int last)
{
    // A bad pair is ignored and the old one stays. What gets through satisfies 0 <= first < last
    // <= 47, which the note table and the division in ApplyTypedText depend on.
    if (first < 0 || first >= last || last > 47 || (first == noteIndexFirst_ && last == noteIndexLast_))
        return;
    noteIndexFirst_ = first;
    noteIndexLast_ = last;
    UpdateReadout();
}

void VeskKnob::SetPanReadout(bool on)
{
    if (panReadout_ == on)
        return;
    panReadout_ = on;
    UpdateReadout();
}

void VeskKnob::SetCentreText(const String& text)
{
    if (centreText_ == text)
        return;
    centreText_ = text;
    UpdateReadout();
}

void VeskKnob::SetShowPlusSign(bool on)
{
    if (showPlusSign_ == on)
        return;
    showPlusSign_ = on;
    UpdateReadout();
}

void VeskKnob::SetUnits(const String& units)
{
    if (units_ == units)
        return;
    units_ = units;
    UpdateReadout();
}

float VeskKnob::QuantizeValue(float value) const
{
    if (mode_ == BeatSync) {
        // Takes the value as a fraction from 0 to 1 and moves it to the nearest of n equal steps,
        // one per note index. With indices 18 to 36, n is 18 and 0.52 becomes 9 / 18 = 0.5.
        const int n = std::max(noteIndexLast_ - noteIndexFirst_, 0);
        return n == 0 ? 0.0f : float(RoundHalfAway(double(n) * value) / n);
    }
    if (snapToInteger)
        return float(RoundHalfAway(value));
    return value;
}

// --- appearance ----------------------------------------------------------------------------------

void VeskKnob::OnPaletteChanged()
{
    // Read before the calls below, which use it for the label, readout and face of a disabled
    // knob. Without a palette entry a disabled knob isn't dimmed by it.
    disabledAlpha_ = GetPaletteAlpha("VeskDisabledAlpha").value_or(255);
    UpdateTextAppearance();
    OnEnabledChanged();
    InvalidateAll();
}

void VeskKnob::OnEnabledChanged()
{
    UpdateTextAppearance();
    InvalidateAll();
}

void VeskKnob::OnShow()
{
    // The texts don't follow the knob's visibility on their own, being siblings and not children;
    // this applies it to them.
    UpdateTextAppearance();
    if (midiMap_ != nullptr) {
        midiMap_->SetOwnerShown(true);
        midiMap_->Refresh();
    }
}

void VeskKnob::OnHide()
{
    UpdateTextAppearance();
    if (midiMap_ != nullptr) {
        midiMap_->SetOwnerShown(false);
        midiMap_->Refresh();
    }
}

unsigned VeskKnob::FaceAlpha() const
{
    // The disabled alpha replaces the window's own alpha and isn't multiplied with it. Background,
    // tick and label share the result.
    return IsEnabled() ? GetEffectiveAlpha() : disabledAlpha_;
}

void VeskKnob::UpdateTextAppearance()
{
    if (label_ == nullptr || readoutText_ == nullptr)
        return;
    // While an assignable knob is in learn mode the MIDI map control stands where the readout
    // does, so both texts make way. The learnModeChanged connection runs this again at the end,
    // which brings them back.
    if (midiMap_ != nullptr && midiMap_->IsLearning() && midiMap_->IsAssignable()) {
        label_->Hide();
        readoutText_->Hide();
        return;
    }
    label_->SetColor(GetPaletteColor("ModKnobLabelColor").value_or(0xFFFFFFFFu));
    readoutText_->SetColor(GetPaletteColor("ModKnobReadoutColor").value_or(0xFFFFFFFFu));
    const unsigned readoutAlpha = GetPaletteAlpha("ModKnobReadoutAlpha").value_or(255);
    // The readout has a palette alpha of its own, so here the disabled alpha scales it: 200 with a
    // disabled alpha of 128 gives 200 * 128 / 255 = 100.
    readoutText_->SetAlpha(uint8_t(IsEnabled() ? readoutAlpha : readoutAlpha * disabledAlpha_ / 255));
    label_->SetAlpha(uint8_t(FaceAlpha()));
    readoutText_->SetEnabled(IsEnabled());
    // Colours and alpha are set first even for a hidden knob, so the texts are ready when it is
    // shown.
    if (!IsVisible()) {
        label_->Hide();
        readoutText_->Hide();
        return;
    }
    readoutText_->Show();
    labelHidden_ ? label_->Hide() : label_->Show();
}

bool VeskKnob::GetLabelAnchor(String& text, Point& position) const
{
    if (label_ == nullptr)
        return false;
    const Rect r = label_->GetFrameRect();
    if (labelAnchorText && readoutText_ != nullptr) {
        // Centred over the readout, at the label's height.
        const Rect readout = readoutText_->GetFrameRect();
        // Measured in the label's font, since the replacement text needn't be as wide as the
        // label.
        const int width = label_->MeasureString(*labelAnchorText);
        text = *labelAnchorText;
        position = {readout.left + readout.Width() / 2 - width / 2, r.top};
        return true;
    }
    text = label_->GetLabelText();
    position = {r.left, r.top};
    return true;
}

void VeskKnob::OnBoundsChanged()
{
    Relayout();
}

void VeskKnob::Relayout()
{
    if (label_ == nullptr || readoutText_ == nullptr)
        return;
    const Rect knob = GetFrameRect();
    const auto place = [](Text* text, int x, int y) {
        // The callers work in frame coordinates while SetPosition takes them relative to the
        // parent, so the parent's origin is subtracted. Rect is left, right, top, bottom with
        // inclusive ends; without a parent an empty one at 0, 0 subtracts nothing.
        const Rect local = text->GetParent() != nullptr ? text->GetParent()->GetFrameRect() : Rect {0, -1, 0, -1};
        text->SetPosition(x - local.left, y - local.top);
    };
    const int lw = label_->Width(), lh = label_->Height(), rw = readoutText_->Width();
    if (placement_ == Below) {
        // The label is centred under the knob's middle, and the readout below takes its centre
        // from lx + lw / 2, so labelOffsetX moves both while readoutXOffset_ moves the readout
        // alone.
        const int lx = knob.left + Width() / 2 + labelOffsetX.value_or(0) - lw / 2;
        int ly, ry;
        if (style_ == Macro) {
            // The label sits above a macro knob and the readout under it. With top 40, height 60
            // and a label 12 high, the label starts at 40 - 11 - 6 = 23 and the readout at 98.
            // labelOffsetY moves only the label here.
            ly = knob.top - (lh - 1) - 6 + labelOffsetY.value_or(0);
            ry = knob.top + Height() - 2;
        } else {
            // Both texts go underneath, overlapping the face by a few pixels: with top 10, height
            // 60 and a label 12 high, the label starts at 67 and the readout at 78. The readout
            // hangs on ly, so labelOffsetY moves both.
            ly = knob.top + Height() - 3 + labelOffsetY.value_or(0);
            ry = ly + lh - 1;
        }
        place(label_, lx, ly);
        place(readoutText_, lx + lw / 2 + readoutXOffset_ - rw / 2, ry);
    } else if (placement_ == Right) {
        const int lx = knob.left + Width() - 1 + readoutXOffset_;
        const int ly = knob.top;
        place(label_, lx, ly);
        // Left aligned, the readout's edge stays put as its text changes; otherwise it is centred
        // under the label and shifts with its width.
        place(readoutText_, readoutLeftAligned_ ? lx : lx + lw / 2 - rw / 2, ly + lh);
    }
    // Comes last because it reads the readout's rectangle, which the branches above have just
    // moved.
    if (midiMap_ != nullptr) {
        const Rect r = readoutText_->GetFrameRect();
        // Centred on the readout it stands in for, its field too.
        midiMap_->Place(1, {r.left + r.Width() / 2 - midiMap_->Width() / 2, r.top + 2});
    }
}

Rect VeskKnob::GetFocusRect() const
{
    const Rect r = GetFrameRect();
    return {r.left + 1, r.right - 2, r.top + 1, r.bottom - 4};
}

void VeskKnob::Draw(DrawContext& context)
{
    const unsigned alpha = FaceAlpha();
    if (backgroundImage_ && !backgroundImage_->IsEmpty())
        context.DrawImage(*backgroundImage_, backgroundImage_->Bounds(), {0, 0}, alpha);
    DrawTick(context, alpha);
    // Calls Window's drawing and not Knob's, so the base knob's own face isn't painted over this
    // one.
    Window::Draw(context);
}

void VeskKnob::DrawTick(DrawContext& context, unsigned alpha)
{
    const uint32_t fill = GetPaletteColor("ModKnobTickFillColor").value_or(0xFFFFFFFFu);
    const uint32_t corner = GetPaletteColor("ModKnobTickCornerColor").value_or(0xFFFFFFFFu);
    const uint32_t outline = GetPaletteColor("ModKnobTickOutlineColor").value_or(0xFF000000u);
    // The tick is drawn in an image of the knob's size that is kept between paints and made anew
    // only when that size changes.
    if (!lineImage_ || lineImage_->Width() != Width() || lineImage_->Height() != Height())
        lineImage_ = DIBits::Create(Width(), Height(), 0u, true);
    if (!lineImage_ || lineImage_->IsEmpty())
        return;
    // The kept image still holds the last tick and must be emptied, or the strokes of every angle
    // would pile up. The stride is counted in pixels here.
    std::fill_n(lineImage_->Pixels(), size_t(lineImage_->Stride()) * size_t(lineImage_->Height()), 0u);
    lineImage_->SetHasAlpha(true);
    {
        // The renderer's scope ends before the image is drawn to the context.
        AGGRenderer renderer(*lineImage_, lineImage_->Bounds(), false);
        const float theta = AngleForPosition(GetPosition());
        // Rows count downwards, so the sine is subtracted below to make larger angles turn
        // upwards.
        const auto [cx, cy] = GetKnobCentre();
        const float c = std::cos(theta), s = std::sin(theta);
        const float R = tickOffset_;
        // Radii from the centre, painted from back to front: two outlines, the corner colour, then
        // the fill. tickOffset_ slides them all along the tick; a small knob's first stroke then
        // runs from 0.1 to 12.2.
        const struct {
            float r0, r1, width;
            uint32_t colour;
            bool rounded;
        } strokes[] = {{R + 2.3f, R + 14.4f, 3, outline, true},
                       {R + 3.5f, R + 13.4f, 5, outline, true},
                       {R + 3.3f, R + 13.4f, 3, corner, true},
                       {R + 3.8f, R + 13.0f, 1, fill, false},
                       {R + 4.2f, R + 12.5f, 3, fill, false}};
        for (const auto& stroke : strokes) {
            const auto at = [&](float r, float trig) {
                const float offset = r * trig;
                // Outline and corner ends snap to whole pixels from the centre, while the fill
                // keeps its fractions and turns smoothly. Straight up with no tick offset, radii
                // 2.3 and 14.4 become 2 and 14, so with cy 29.5 the first stroke runs from 27.5 to
                // 15.5.
                return stroke.rounded ? float(RoundHalfAway(offset)) : offset;
            };
            renderer.DrawLine(cx + at(stroke.r0, c), cy - at(stroke.r0, s), cx + at(stroke.r1, c),
                              cy - at(stroke.r1, s), stroke.width, stroke.colour);
        }
    }
    context.DrawImage(*lineImage_, lineImage_->Bounds(), {0, 0}, alpha);
}

// --- input ---------------------------------------------------------------------------------------

int VeskKnob::IndexStep(int position, int step) const
{
    const value_range<int32_t> p = GetPositionRange();
    // The lowest position stands for the highest index, so a positive step lowers the index and
    // raises the position. In Midi mode with positions 0 to 127, position 60 is index 67; one step
    // gives 66, which maps back to 61.
    const double top = mode_ == BeatSync ? noteIndexLast_ : 127;
    const double bottom = mode_ == BeatSync ? noteIndexFirst_ : 0;
    const int index = MapIntRangeRounded(position, p.first, p.last, top, bottom);
    const double moved = std::trunc(double(index) - step);
    // At an end the moved index lies outside the range and so does the position; StepPosition
    // brings it back.
    return MapIntRangeRounded(moved, top, bottom, p.first, p.last);
}

bool VeskKnob::StepPosition(float step, bool indexStepping)
{
    const value_range<int32_t> range = GetPositionRange();
    const int old = GetPosition();
    int target;
    if (indexStepping)
        target = IndexStep(old, int(step));
    else
        target = ClampToInt(RoundHalfAway(double(old) + double(step) * keyboardDelta_.value_or(100.0f)));
    target = std::clamp(target, range.first, range.last);
    // False tells the caller that nothing moved, which lets the wheel leave out an undo entry.
    if (target == old)
        return false;
    // The knob's own position update tells PositionChanged, once, when the value moved it.
    SetPosition(target);
    return true;
}

void VeskKnob::ChangeValueBy(float change)
{
    // A gesture opened elsewhere, as by OnKeyDown for a held key, is left for its opener to close;
    // a lone wheel step gets one of its own.
    const bool open = IsGestureOpen();
    if (!open)
        BeginGesture();
    SetValue(QuantizeValue(GetController()->GetValue() + change));
    if (!open)
        EndGesture();
}

bool VeskKnob::OnKeyDown(int key, unsigned flags, int)
{
    // Keys with Alt are left unhandled, so they stay available to others.
    if ((flags & MouseFlag::kAlt) != 0)
        return false;
    float step = 0;
    switch (key) {
    case VirtualKey::kPageUp:
        step = 10;
        break;
    case VirtualKey::kPageDown:
        step = -10;
        break;
    case VirtualKey::kEnd:
        // Large enough to pass the end of the position range; StepPosition clamps it to the last
        // position, and Home works likewise downwards.
        step = 100000;
        break;
    case VirtualKey::kHome:
        step = -100000;
        break;
    case VirtualKey::kLeft:
    case VirtualKey::kDown:
        step = -1;
        break;
    case VirtualKey::kUp:
    case VirtualKey::kRight:
        step = 1;
        break;
    case VirtualKey::kF2:
    case VirtualKey::kKeypadEnter:
        // Returns before a gesture is opened, since ApplyTypedText opens its own.
        RunInlineEdit();
        return true;
    default:
        return false;
    }
    const bool indexModes = mode_ == BeatSync || mode_ == Midi;
    std::optional<float> resolution;
    if ((flags & MouseFlag::kShift) != 0) {
        resolution = controlResCoarse_;
        // In beat sync three indices are one note length, so 31, "1/4", goes to 28, "1/8", or 34,
        // "1/2". In Midi mode twelve are an octave.
        if (!resolution)
            step *= mode_ == BeatSync ? 3.0f : mode_ == Midi ? 12.0f : 10.0f;
    } else if ((flags & MouseFlag::kCtrl) != 0 && mode_ != BeatSync && mode_ != Midi) {
        resolution = controlResFine_;
        // A tenth of the usual delta, 10 positions instead of the fallback 100. The index modes
        // skip this branch, having nothing finer than one index.
        if (!resolution)
            step *= 0.1f;
    } else {
        resolution = controlRes_;
    }
    // Key repeat sends more key downs before the release, and they all share the gesture opened by
    // the first.
    if (!keyEdited_)
        BeginGesture();
    // A set resolution is in units of the value and bypasses positions and indices altogether.
    if (resolution)
        ChangeValueBy(*resolution * step);
    else if (indexModes)
        StepPosition(step, true);
    else
        StepPosition(step, false);
    keyEdited_ = true;
    return true;
}

bool VeskKnob::OnKeyUp(int, unsigned)
{
    // However many repeats came before, the release closes the one gesture and adds one undo
    // entry. The flag is cleared first, so a further key up does neither.
    if (keyEdited_) {
        keyEdited_ = false;
        EndGesture();
        AddUndoEntry();
    }
    return true;
}

bool VeskKnob::OnMouseWheel(const MouseEvent& event)
{
    // Coalesced notches (multiples of 120) count as they are; finer deltas are scaled up.
    const long long scaled = event.wheelDelta % 120 == 0 ? event.wheelDelta : 6LL * event.wheelDelta;
    // What is left from earlier events is added in, and the limit keeps the step count within int.
    // A finer delta of 10 counts as 60, so two of them make one step.
    const long long remainder = std::clamp<long long>(wheelRemainder_ + scaled, -(1LL << 30), 1LL << 30);
    if (remainder > -120 && remainder < 120) {
        wheelRemainder_ = int(remainder);
        return true;
    }
    const int steps = int(remainder / 120);
    // Division truncates towards zero, so the remainder keeps its direction: -250 gives -2 steps
    // and leaves -10.
    wheelRemainder_ = int(remainder % 120);
    // Shift together with Alt doesn't count as Shift here.
    const bool shift = event.modifiers.Shift() && !event.modifiers.Alt();
    std::optional<float> resolution;
    if (shift && controlResCoarse_)
        resolution = controlResCoarse_;
    else if (event.modifiers.Control() && controlResFine_)
        resolution = controlResFine_;
    else
        resolution = controlRes_;
    // A resolution of zero would swallow the wheel without effect, so it is treated like an unset
    // one.
    if (resolution && *resolution != 0.0f) {
        ChangeValueBy(float(steps) * *resolution);
        return true;
    }
    if (mode_ != BeatSync && mode_ != Midi) {
        // The base knob gets whole notches only; the fractions have been held back in
        // wheelRemainder_.
        MouseEvent whole = event;
        whole.wheelDelta = ClampToInt(double(steps) * 120.0);
        return Knob::OnMouseWheel(whole);
    }
    const int indexSteps = shift ? steps * (mode_ == BeatSync ? 3 : 12) : steps;
    const float before = GetController()->GetValue();
    // A position can move without the value changing, so the value is compared as well before an
    // undo entry is added.
    if (StepPosition(float(indexSteps), true) && GetController()->GetValue() != before)
        AddUndoEntry();
    return true;
}

bool VeskKnob::OnMouseDown(const MouseEvent& event)
{
    TakeFocus();
    // Taken before anything changes the value; both modifier branches store it as the value to
    // return to.
    const float noted = GetController()->GetValue();
    if (event.modifiers.Shift()) {
        // Shift-click exchanges the current and the stored value: with 50 current and 20 stored,
        // one click gives 20 and stores 50, and the next goes back. The first click ever has
        // nothing to recall and only stores.
        if (storedValue_)
            SetValue(*storedValue_);
        storedValue_ = noted;
        return true;
    }
    if (event.modifiers.Alt()) {
        // The value before the reset is stored, so a Shift-click afterwards returns to it.
        storedValue_ = noted;
        SetValue(GetController()->GetDefaultValue());
        ResetToDefault();
        // Resetting a knob already at its default leaves no undo entry.
        if (GetController()->GetValue() != noted)
            UndoLabelSignal(String("Knob %1 Reset To Default Value").Arg(displayName_));
        return true;
    }
    const bool handled = Knob::OnMouseDown(event);
    // Read after the base has handled the press, so the drag starts from the position it left.
    dragAnchorY_ = event.position.y;
    dragAnchorPosition_ = GetPosition();
    return handled;
}

bool VeskKnob::OnMouseMove(const MouseEvent& event)
{
    // Movement counts as a drag only while this knob holds the mouse capture.
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    if (event.modifiers.Right())
        return true;
    const value_range<int32_t> range = GetPositionRange();
    // Taken to double before subtracting, so a range spanning most of int can't overflow.
    const double span = range.last < range.first ? 0.0 : double(range.last) - range.first + 1.0;
    // One pixel is a hundredth of the range and upwards is positive: with positions 0 to 1000,
    // moving up 10 pixels gives 10 * 0.01 * 1001 = 100.1.
    double delta = double(dragAnchorY_ - event.position.y) * 0.01 * span;
    if (event.modifiers.Control())
        delta *= 0.1;
    const int target = std::clamp(ClampToInt(RoundHalfAway(dragAnchorPosition_ + delta)), range.first, range.last);
    if (target != GetPosition())
        SetPosition(target);
    // The anchor moves with every event, so a delta covers only the travel since the last one, and
    // pressing or releasing Ctrl in mid-drag doesn't make the knob jump.
    dragAnchorY_ = event.position.y;
    // Not limited: dragging past an end takes the same distance back before the knob moves.
    dragAnchorPosition_ = std::clamp(dragAnchorPosition_ + std::trunc(delta), -1e12, 1e12);
    return true;
}

bool VeskKnob::OnDoubleClick(const MouseEvent& event)
{
    // The hot zone is the toolkit's band about the readout, but about the readout this knob shows:
    // the toolkit's own readout is hidden here, and its band would fall on the face.
    if (readoutText_ != nullptr && readoutText_->IsVisible()) {
        // The event is relative to the knob and the readout is in another window, so both are
        // compared in frame coordinates.
        const Point absolute {GetAbsolutePosition().x + event.position.x, GetAbsolutePosition().y + event.position.y};
        const Rect r = readoutText_->GetFrameRect();
        // The zone has a fixed width about the readout's middle, however short the text: left 100,
        // width 30 and a zone of 50 give 90 to 139, both ends included.
        const int left = r.left + r.Width() / 2 - hotZoneWidth / 2;
        if (absolute.x >= left && absolute.x <= left + hotZoneWidth - 1 && absolute.y >= r.top &&
            absolute.y <= r.bottom) {
            RunInlineEdit();
            return true;
        }
    }
    if (event.modifiers.Shift())
        return OnMouseDown(event);
    return Knob::OnDoubleClick(event);
}

bool VeskKnob::OnRightMouseDown(const MouseEvent&)
{
    if (contextMenuDisabled)
        return false;
    if (Canvas* canvas = GetCanvas()) {
        // The command receives the knob, its key path and a callback that opens the same inline
        // editor as the keyboard and the double click.
        const Command::CommandInvocationEditFunction invocation(kContextCommand, this, keyPath_,
                                                                [this] { RunInlineEdit(); });
        canvas->GetCommandManager().Invoke(invocation);
    }
    // The press counts as handled even without a canvas to run the command.
    return true;
}

} // namespace UI
