/*
 * Lays out and runs a strip of five number fields, with captions and plus/minus buttons, that edit
 * the selected pool's loop start, loop end, start offset, start delay and crossfade. The loop
 * positions go through the time controller, while the other three fields are bound to parameter
 * paths that Refresh points at whichever pool is selected. Edits flow out in two ways: value
 * changes announce SelectionAndMarkersChanged, and finished user edits go through OnTimingEdited,
 * which sets the pool's selection again. Field text widths feed back into the layout, so a value
 * that grows or shrinks can move the whole row. The constructor must finish building the children
 * before Refresh or a text-driven layout may run, which constructing_ guards.
 */
#include "vesk/views/TimeView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/TimeScale.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskScrubText.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// The width a field is created with and the one each layout pass tries first. OnBoundsChanged
// narrows it only when the row does not fit.
constexpr int kFieldWidth = 45;
// A row too wide for the strip narrows its spacers and fields to these, and keeps this far from its
// ends.
constexpr int kMinControlSpacer = 4;
constexpr int kMinArrowSpacer = 2;
constexpr int kMinFieldWidth = 36;
// Reached only while some value needs more than kMinFieldWidth; otherwise the narrowing of fields
// stops at kMinFieldWidth.
constexpr int kNarrowestField = 12;
constexpr int kRowMargin = 4;
constexpr const char* kButtonBackground = "UI/png/Skin/Buttons/Button_PlusMinus_Background.png";

// The loop fields' sample positions: halves away from zero.
uint64_t ToFrame(double value)
{
    // Zero and negative values are caught first, because a negative number cast to unsigned would
    // become a huge position. So -4 gives 0 and 2.5 gives 3.
    return value <= 0.0 ? 0 : static_cast<uint64_t>(std::llround(value));
}

} // namespace

TimeView::TimeView(Frame* frame, Window* parent, VeskController* controller)
    : Window(frame, parent, String("TimeView")), controller_(controller),
      background_(
          std::make_unique<StretchableBits>(String("UI/png/Skin/ComboBox/lfotype_combobox_closed.png"), 20, 25, 10, 13))
{
    time_ = controller_->GetTimeController();
    // The time controller holds this view from here on, and the destructor takes it back with
    // SetView(nullptr).
    if (time_)
        time_->SetView(this);
    // Start of each bound parameter's path: with pool 1, the offset's full path becomes "dsp.Vesk
    // Element.Pool1_Start_Offset".
    prefix_ = String("dsp.") + "Vesk Element" + ".";

    // Loop start and end.
    MakeCaption("Loop Start Text", "Loop Start", "Position (in samples) where looping begins");
    // Loop fields have no parameter path. Their values come from the time controller in Refresh
    // and go back to it through the valueChanged handlers below.
    const auto loopField = [&](const char* name, const char* tip) {
        auto* field = new VeskDoubleScrubText(frame, this, String(name));
        field->integerMode = true;
        field->SetDecimalPlaces(0);
        field->postUndoLabels = true;
        field->showUnderline = false;
        field->SetToolTip(String(tip));
        field->SetBounds(0, 0, kFieldWidth, 15);
        controls_.push_back(field);
        return field;
    };
    loopStart_ = loopField("Loop Start Frame", "Position (in samples) where looping begins");
    loopEnd_ = loopField("Loop End Frame", "Position (in samples) where looping ends");
    MakeCaption("Loop End Text", "Loop End", "Position (in samples) where looping ends");
    // The numbers are the ids GetField looks up, and FieldTexts and laidOutFor_ are keyed by them
    // too. Layout also uses this map to tell fields from other windows, so a field left out of it
    // would not be resized to fit its value.
    fields_ = {{1, loopStart_}, {2, loopEnd_}};
    loopStart_->valueChanged.connect([this](float value) { OnLoopStartChanged(value); });
    loopEnd_->valueChanged.connect([this](float value) { OnLoopEndChanged(value); });
    // Storing a position and setting the pool's selection again are kept on separate signals:
    // valueChanged writes to the time controller, and userValueChanged leads to OnTimingEdited.
    loopStart_->userValueChanged.connect([this](float) { OnTimingEdited(); });
    loopEnd_->userValueChanged.connect([this](float) { OnTimingEdited(); });
    Connect(MakeButton("LoopStartPlus", true, "Increase loop start by 1 sample"), [this] { loopStart_->NudgeUp(); });
    Connect(MakeButton("LoopStartMinus", false, "Decrease loop start by 1 sample"),
            [this] { loopStart_->NudgeDown(); });
    Connect(MakeButton("LoopEndPlus", true, "Increase loop end by 1 sample"), [this] { loopEnd_->NudgeUp(); });
    Connect(MakeButton("LoopEndMinus", false, "Decrease loop end by 1 sample"), [this] { loopEnd_->NudgeDown(); });

    // The parameter fields' tool tips are stored values only, so that the layout's win.
    // Start offset. Its focus re-renders the pool before an edit, and the end of each user edit
    // again, so that the edited timing is what sounds.
    MakeCaption("Start Offset Text", "Offset",
                "Position (in samples) from the beginning of the selection where audio will begin playback");
    // The path is built for the pool selected now; Refresh binds the field again for the pool
    // selected then.
    startOffset_ = MakeParamField("Start Offset", "Pool%1_Start_Offset", false);
    startOffset_->SetStoredValue(
        "ToolTip", std::any(String("Position (in samples) from the beginning of the selection where audio will "
                                   "begin playback")));
    startOffset_->valueChanged.connect([this](float) { OnTimingValueChanged(); });
    // The step comes before OnTimingEdited, so that the selection is set again with the new offset
    // and not the one before the click.
    Connect(MakeButton("OffsetPlus", true, "Increase start offset by 1 sample"), [this] {
        startOffset_->StepUp();
        OnTimingEdited();
    });
    Connect(MakeButton("OffsetMinus", false, "Decrease start offset by 1 sample"), [this] {
        startOffset_->StepDown();
        OnTimingEdited();
    });

    // Start delay.
    MakeCaption("Start Delay Text", "Delay", "Sets a delay between Note On and playback start");
    startDelay_ = MakeParamField("Start Delay", "Pool%1_Start_Delay", true);
    startDelay_->SetStoredValue("ToolTip", std::any(String("Sets a delay between Note On and playback start")));
    startDelay_->valueChanged.connect([this](float) { OnTimingValueChanged(); });
    // Unlike the offset and crossfade buttons, the delay's only step the value. The delay is also
    // absent from the loop below that ties focus, drag, wheel and key edits to OnTimingEdited.
    Connect(MakeButton("DelayPlus", true, "Increase sample start delay by 1 sample"),
            [this] { startDelay_->StepUp(); });
    Connect(MakeButton("DelayMinus", false, "Decrease sample start delay by 1 sample"),
            [this] { startDelay_->StepDown(); });

    // Cross-fade.
    MakeCaption("XFade Text", "Crossfade", "Amount of cross fading (in samples) between the loop start and end");
    xfade_ = MakeParamField("XFade Length", "Pool%1_XFade_Length", true);
    xfade_->SetStoredValue("ToolTip",
                           std::any(String("Amount of cross fading (in samples) between the loop start and end")));
    // The crossfade table is updated before the change is announced, so that whoever reacts to
    // SelectionAndMarkersChanged comes after the update.
    xfade_->valueChanged.connect([this](float length) {
        OnXFadeLengthChanged(length);
        OnTimingValueChanged();
    });
    Connect(MakeButton("XFadePlus", true, "Increase cross fade length by 1 sample"), [this] {
        xfade_->StepUp();
        OnTimingEdited();
    });
    Connect(MakeButton("XFadeMinus", false, "Decrease cross fade length by 1 sample"), [this] {
        xfade_->StepDown();
        OnTimingEdited();
    });
    for (VeskScrubText* edited : {startOffset_, xfade_}) {
        edited->focusGained.connect([this] { OnTimingEdited(); });
        edited->DragEnded.connect([this] { OnTimingEdited(); });
        edited->WheelChanged.connect([this] { OnTimingEdited(); });
        edited->KeyEditEnded.connect([this] { OnTimingEdited(); });
    }
    fields_[3] = startOffset_;
    fields_[4] = xfade_;
    fields_[5] = startDelay_;
    // Runs parallel to templates_: Refresh pairs the two by index, so an entry added, removed or
    // moved in one needs the same change in the other, or a field would edit another field's
    // parameter.
    bound_ = {startOffset_, startDelay_, xfade_};
    templates_ = {prefix_ + "Pool%1_Start_Offset", prefix_ + "Pool%1_Start_Delay", prefix_ + "Pool%1_XFade_Length"};
    // Connected after the handlers that store the values, so those run first and the row is fitted
    // last.
    for (VeskDoubleScrubText* field : {loopStart_, loopEnd_})
        field->valueChanged.connect([this](float) { FitFieldsToTheirTexts(); });
    for (VeskScrubText* field : {startOffset_, xfade_, startDelay_})
        field->valueChanged.connect([this](float) { FitFieldsToTheirTexts(); });
    // Until here Refresh and FitFieldsToTheirTexts return at once, since some fields they use did
    // not exist yet.
    constructing_ = false;

    // Layout settings with their default values. Those with a copy are mirrored into a member when
    // they change; the two without are read by name in OnBoundsChanged, so the odd spelling of
    // "Arrow Y OFfset" must stay the same in both places.
    const struct {
        const char* name;
        int value;
        int* copy;
    } properties[] = {{"Time View Height", 27, &timeViewHeight_}, {"Arrow Gap", 0, &arrowGap_},
                      {"Arrow Spacer", 6, &arrowSpacer_},         {"Arrow Y OFfset", -1, nullptr},
                      {"Control Spacer", 10, &controlSpacer_},    {"Center Offset", 600, nullptr}};
    for (const auto& p : properties) {
        AddProperty<int>(p.name, PropertyType::kInt, p.value);
        // Name and copy are captured by value because the table is a local that is gone once the
        // constructor returns. The name points to a string literal and the copy to a member, and
        // both outlast it.
        ConnectChanged(p.name, [this, name = p.name, copy = p.copy] {
            if (copy != nullptr)
                *copy = Property(name);
            OnBoundsChanged();
        });
    }
    // The children and properties exist before the layout is loaded, so it has something to apply
    // to. The row is then placed and filled explicitly.
    SetLayoutName(String("Layout_TimeView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    OnBoundsChanged();
    Refresh();
}

TimeView::~TimeView()
{
    // Otherwise the time controller would be left holding a pointer to a destroyed view.
    if (time_)
        time_->SetView(nullptr);
}

// Captions are kept apart from controls_: without a sample Refresh fades them but hides the
// controls. The name is also the key by which OnBoundsChanged finds the caption in its chain.
Text* TimeView::MakeCaption(const char* name, const char* text, const char* tip)
{
    auto* caption = new Text(GetFrame(), this, String(name), String(text), 10u, kLayoutFull, std::nullopt, std::nullopt,
                             String("LabelTextColor"), false);
    caption->SetToolTip(String(tip));
    captions_.push_back(caption);
    return caption;
}

// Both button states share one background, so the pressed look comes from the overlay sign alone.
// The name must match the one in OnBoundsChanged's chain, or the button is never placed.
PixmapButton* TimeView::MakeButton(const char* name, bool plus, const char* tip)
{
    auto* button = new PixmapButton(GetFrame(), this, String(name));
    const std::shared_ptr<DIBits> background = GetImageResource(String(kButtonBackground));
    button->SetImages(background, background);
    const char* sign = plus ? "UI/png/Skin/Buttons/Button_PlusMinus_Plus"
                            : "UI/png/Skin/Buttons/Button_PlusMinus_Minus";
    button->SetOverlayImages(GetImageResource(String(sign) + ".png"), GetImageResource(String(sign) + "_Pressed.png"),
                             {0, 0}, {0, 0});
    button->SetToolTip(String(tip));
    controls_.push_back(button);
    return button;
}

VeskScrubText* TimeView::MakeParamField(const char* name, const char* parameter, bool fixedStep)
{
    const String path = prefix_ + String(parameter).ArgUInt(Pool());
    auto* field = new VeskScrubText(GetFrame(), this, String(name), path);
    field->SetWidth(kFieldWidth);
    field->dottedUnderline = false;
    // Set for the delay and the crossfade; the start offset keeps the field's own drag step and
    // wheel multiplier.
    if (fixedStep) {
        field->dragStep = 10.0f;
        field->SetWheelDeltaMultiplier(2.0f);
    }
    controls_.push_back(field);
    return field;
}

void TimeView::Connect(PixmapButton* button, std::function<void()> action)
{
    button->Clicked.connect(std::move(action));
}

int TimeView::Property(const char* name) const
{
    return GetProperty<int>(name).ValueOr(0);
}

uint32_t TimeView::Pool() const
{
    return controller_->GetSelectedPool();
}

Window* TimeView::GetField(int id) const
{
    const auto found = fields_.find(id);
    return found != fields_.end() ? found->second : nullptr;
}

void TimeView::OnLoopStartChanged(double value)
{
    // A value equal to the stored one ends here, without a write or an announcement. With 1000
    // stored, a change to 1000 does nothing, while 1000.6 stores 1001.
    if (!time_ || value == double(time_->GetLoopStart()))
        return;
    time_->SetLoopStart(ToFrame(value));
    SelectionAndMarkersChanged();
}

void TimeView::OnLoopEndChanged(double value)
{
    if (!time_ || value == double(time_->GetLoopEnd()))
        return;
    time_->SetLoopEnd(ToFrame(value));
    SelectionAndMarkersChanged();
}

void TimeView::OnTimingEdited()
{
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    // Acts on the pool selected at the time of the call. Without an element, or while the pool is
    // not ready, the edit stays stored but no selection is set.
    if (element && element->IsPoolReady(Pool()))
        controller_->SetPoolSelection(Pool());
}

void TimeView::OnTimingValueChanged()
{
    SelectionAndMarkersChanged();
}

void TimeView::OnXFadeLengthChanged(float length)
{
    // NaN needs its own test because std::clamp would hand it through, and converting it to an
    // integer is undefined. After that -5 becomes 0, and the cast below drops fractions, so 99.7
    // gives 99.
    const double clamped = std::isnan(length) ? 0.0 : std::clamp(double(length), 0.0, kMaxXFadeLength);
    if (const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement())
        element->UpdatePoolXFadeTable(Pool(), static_cast<uint64_t>(clamped));
}

void TimeView::Refresh()
{
    if (constructing_)
        return;
    const uint32_t pool = Pool();
    const String number = String("%1").ArgUInt(pool);
    // Binds each parameter field to the selected pool by filling its number into the template, so
    // the same three fields serve whichever pool is chosen.
    for (size_t i = 0; i < bound_.size(); ++i)
        if (templates_[i].IndexOfString("%1"))
            bound_[i]->SetControllerKeyPath(templates_[i].Replace("%1", number));

    uint64_t length = 0;
    // The fields' drag steps follow the selected pool's zoom; the pool controller held here keeps
    // the scale they point at alive.
    poolController_ = controller_->GetPoolController(pool);
    const TimeScale* scale = poolController_ ? &poolController_->GetTimeScale() : nullptr;
    if (scale != nullptr)
        length = scale->GetLength();
    // Set on each refresh, even to null when there is no pool controller, so that no field keeps a
    // pointer into the scale of the controller just replaced.
    loopStart_->stepSource = loopEnd_->stepSource = scale;
    for (VeskScrubText* field : {startOffset_, startDelay_, xfade_})
        field->scaleSource = scale;
    // Positions count from zero, so a length of 48000 allows 0 to 47999. A length of 0 or 1 still
    // gives the range 0 to 1, so its ends never coincide.
    const double last = length > 1 ? double(length - 1) : 1.0;
    for (VeskDoubleScrubText* field : {loopStart_, loopEnd_})
        field->SetRange(0.0, last, true);
    // The default follows the stored position, so a field's default is the loop point as of the
    // last refresh and not a fixed number.
    if (time_) {
        loopStart_->SetValue(double(time_->GetLoopStart()));
        loopStart_->SetDefaultValue(double(time_->GetLoopStart()));
        loopEnd_->SetValue(double(time_->GetLoopEnd()));
        loopEnd_->SetDefaultValue(double(time_->GetLoopEnd()));
    }

    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    const bool hasSample = element && element->GetPoolSample(pool) != nullptr;
    for (Window* control : controls_)
        if (hasSample)
            control->Show();
        else
            control->Hide();
    // Captions stay visible without a sample, only fainter, with 100 standing in when the palette
    // has no "VeskDisabledAlpha".
    const uint8_t alpha = hasSample ? 255 : GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(100);
    for (Text* caption : captions_)
        caption->SetAlpha(alpha);
    FitFieldsToTheirTexts();
}

void TimeView::OnBoundsChanged()
{
    background_->SetSize(Width(), Height());
    const int c = GetProperty<int>("Center Offset").ValueOr(0);
    const int a = GetProperty<int>("Arrow Y OFfset").ValueOr(0);
    const int half = Width() / 2;
    Window* start = GetChild(String("Loop Start Text"));
    // The whole row is placed from this caption, so a call that comes before the children exist
    // has nothing to lay out.
    if (start == nullptr)
        return;
    // The layout's caption widths were drawn for a narrower face: a caption never ends inside
    // its text, and the row moves along with it.
    for (Text* caption : captions_) {
        const int text = caption->MeasureString(caption->GetLabelText());
        if (text > caption->Width())
            caption->SetSize(text, caption->Height());
    }
    // Each link is placed after the right edge of the last window placed; "after" is only checked
    // for existence. If LoopEndMinus were missing, LoopEndPlus would be skipped too, and Loop End
    // Frame would follow directly on Loop End Text. The order of the entries is therefore the
    // order on screen.
    enum Spacing { kArrowSpacer, kArrowGap, kControlSpacer };
    const struct {
        const char* window;
        const char* after;
        Spacing gap;
    } chain[] = {
        {"LoopStartMinus", "Loop Start Text", kArrowSpacer}, {"LoopStartPlus", "LoopStartMinus", kArrowGap},
        {"Loop Start Frame", "LoopStartPlus", kArrowSpacer}, {"Loop End Text", "Loop Start Frame", kControlSpacer},
        {"LoopEndMinus", "Loop End Text", kArrowSpacer},     {"LoopEndPlus", "LoopEndMinus", kArrowGap},
        {"Loop End Frame", "LoopEndPlus", kArrowSpacer},     {"XFade Text", "Loop End Frame", kControlSpacer},
        {"XFadeMinus", "XFade Text", kArrowSpacer},          {"XFadePlus", "XFadeMinus", kArrowGap},
        {"XFade Length", "XFadePlus", kControlSpacer},       {"Start Offset Text", "XFade Length", kControlSpacer},
        {"OffsetMinus", "Start Offset Text", kArrowSpacer},  {"OffsetPlus", "OffsetMinus", kArrowGap},
        {"Start Offset", "OffsetPlus", kControlSpacer},      {"Start Delay Text", "Start Offset", kControlSpacer},
        {"DelayMinus", "Start Delay Text", kArrowSpacer},    {"DelayPlus", "DelayMinus", kArrowGap},
        {"Start Delay", "DelayPlus", kControlSpacer}};
    // Places the row from its start, spacers and field width; the right edge of its last window.
    const auto isField = [this](const Window* window) {
        return std::any_of(fields_.begin(), fields_.end(), [window](const auto& f) { return f.second == window; });
    };
    // Recorded before anything is placed, so that FitFieldsToTheirTexts can tell whether the
    // present layout still suits the texts.
    laidOutFor_ = FieldTexts();
    const auto floorOf = [this](const Window* window) {
        for (const auto& [id, field] : fields_)
            if (field == window)
                return laidOutFor_[id] + 1;
        return 0;
    };
    // Every trial really moves the windows, so the last call leaves the row in its final place and
    // no separate placing step is needed.
    const auto run = [&](int x, int arrow, int control, int field) {
        start->SetPosition(x, start->GetBounds().top);
        int right = start->GetBounds().right;
        for (const auto& link : chain) {
            Window* window = GetChild(String(link.window));
            if (window == nullptr || GetChild(String(link.after)) == nullptr)
                continue;
            // The gap between a minus and its plus button is the one spacing that is never
            // narrowed.
            const int gap = link.gap == kArrowSpacer ? arrow : link.gap == kArrowGap ? arrowGap_ : control;
            const bool button = dynamic_cast<PixmapButton*>(window) != nullptr;
            // The fields' widths are locked (SetWidth): set through the lock. A field is never
            // narrower than its value, which would cut its digits.
            if (isField(window))
                window->SetWidth(std::max(field, floorOf(window)));
            window->SetPosition(right + gap, button ? a : window->GetBounds().top);
            right = window->GetBounds().right;
        }
        return right;
    };
    // With our wider captions the row runs past the strip's end in a 1080 x 630 editor (the
    // strip is about 506 wide, the row 615): then the group spacers narrow, to no less than
    // kMinControlSpacer, then the arrow spacers, to no less than kMinArrowSpacer, then the five
    // fields, to no less than kMinFieldWidth (seven digits) or their own value, and then the row
    // starts further left, never left of kRowMargin. A value wider than kMinFieldWidth (eight
    // digits) then takes room from the fields whose values are short, to no less than
    // kNarrowestField.
    const bool longValue = std::any_of(laidOutFor_.begin(), laidOutFor_.end(),
                                       [](const auto& text) { return text.second + 1 > kMinFieldWidth; });
    // The row starts left of the middle by the center offset plus 5, or at 8 when that offset is
    // at least half the width. With an offset of 600, a width of 1400 gives 95 and a width of 1000
    // gives 8.
    int x = c < half ? half - c - 5 : 8, arrow = arrowSpacer_, control = controlSpacer_, field = kFieldWidth;
    const int limit = Width() - 1 - kRowMargin;
    // One pixel comes off one setting per pass, and the row is measured again. Seven links use the
    // control spacer, so going from 10 to 4 gains 42 pixels; seven use the arrow spacer, so 6 to 2
    // gains 28. Each setting only shrinks towards its floor, so the loop ends; if all floors are
    // reached, the row stays wider than the limit.
    while (run(x, arrow, control, field) > limit) {
        if (control > kMinControlSpacer)
            --control;
        else if (arrow > kMinArrowSpacer)
            --arrow;
        else if (field > kMinFieldWidth)
            --field;
        else if (x > kRowMargin)
            --x;
        else if (field > kNarrowestField && longValue)
            --field; // room for a value wider than the fields are: the short ones give it
        else
            break;
    }
}

// Measures the text in each field by id. The two field classes are tried in turn because the map
// holds plain windows.
std::map<int, int> TimeView::FieldTexts() const
{
    std::map<int, int> widths;
    for (const auto& [id, window] : fields_) {
        if (const auto* loop = dynamic_cast<const VeskDoubleScrubText*>(window))
            widths[id] = loop->TextWidth();
        else if (const auto* bound = dynamic_cast<const VeskScrubText*>(window))
            widths[id] = bound->TextWidth();
    }
    return widths;
}

void TimeView::FitFieldsToTheirTexts()
{
    // Equal widths mean the row still fits, so a change of digits that leaves the widths alone
    // costs no new layout.
    if (!constructing_ && FieldTexts() != laidOutFor_)
        OnBoundsChanged();
}

void TimeView::Draw(DrawContext& context)
{
    // Painted before the base class draws, so that the background lies beneath it. Its size was
    // set in OnBoundsChanged, so it is drawn at the origin without scaling here.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

} // namespace UI
