/*
 * Draws a horizontal slider with up to three lines that show how far the assigned sources move the
 * value from the handle. SetControllerKeyPath binds the amount row, the slider, the target state
 * in info_, the meter and the MIDI map control to one key path. Draw and the meter both turn
 * values into pixels through GetHandleCentre, so lines and dot agree. The MIDI map control is
 * created under the group's parent, so it is placed in absolute coordinates and may be destroyed
 * before the group.
 */
#include "vesk/modulation/VeskModSliderGroup.h"

#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr const char* kBackground = "UI/png/Skin/Slider/lfoslider_back.png";
constexpr const char* kHandle = "UI/png/Skin/Slider/slider_handle.png";
constexpr float kLineWidth = 2.0f;

} // namespace

VeskModSliderGroup::VeskModSliderGroup(Frame* frame, Window* parent, const String& name)
    : SliderGroup(frame, parent, name, String(), Orientation::kHorizontal, nullptr)
{
    midiMap_ = new MIDIMapControl(frame, parent, name + String(" MIDI Map Control"));
    midiMap_->SetEnabled(true);
    midiMap_->SetLabelProvider(
        [this](unsigned& font, String& text, Point& position) { return GetMIDIMapLabel(font, text, position); });
    // The map control is the parent's child, not the group's, and can go first. Clearing midiMap_
    // then is what makes the later null tests work.
    modConnections_.emplace_back(midiMap_->destroying.connect([this] { midiMap_ = nullptr; }));
    slider_ = new VeskModSlider(frame, this, String("Vesk Mod Slider"));
    ConnectSlider();
    RegisterModProperties();
    handle_ = GetImageResource(String(kHandle));
    background_ = GetImageResource(String(kBackground));
    lines_ = DIBits::Create(background_ ? background_->Width() : 0, background_ ? background_->Height() : 0, 0u, true);
    // Sets the height of the slider's strip in OnBoundsChanged; without a handle image the strip
    // is 3 pixels high.
    handleHeight_ = handle_ ? handle_->Height() : 0;
    slider_->ShowReadout(false);
    amounts_ = new VeskModKnobAmountContainer(frame, this, String("Amounts"), true);
    amounts_->SetLayoutMode(kLayoutFull);
    info_ = std::make_unique<VeskModControllerCommon>(this, amounts_);
    modConnections_.emplace_back(info_->SourcesChanged.connect([this](bool none) {
        if (meter_ != nullptr)
            none ? meter_->Hide() : meter_->Show();
        InvalidateAll();
    }));
    meter_ = new VeskModMeterContainer(frame, this, name + String(" Mod Meter Container"), 1);
    SetUndoLabels(name, String());
    modConnections_.emplace_back(
        UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); }));
    // A fixed step of a sixth per key press or wheel notch.
    wheelStep = kStep;
    stepByPositions = false;
}

VeskModSliderGroup::~VeskModSliderGroup()
{
    // Disconnects before info_ goes. The map control may outlive the group, and its destroying
    // handler would then write into an object that is gone.
    modConnections_.clear();
    info_.reset();
}

void VeskModSliderGroup::RegisterModProperties()
{
    AddProperty<String>("Mod Slider BG", PropertyType::kString, String(kBackground));
    modConnections_.emplace_back(ConnectChanged("Mod Slider BG", [this] {
        background_ = GetImageResource(GetProperty<String>("Mod Slider BG").ValueOr(String()));
        InvalidateAll();
    }));
    AddProperty<String>("Mod Slider Handle", PropertyType::kString, String(kHandle));
    modConnections_.emplace_back(ConnectChanged("Mod Slider Handle", [this] {
        handle_ = GetImageResource(GetProperty<String>("Mod Slider Handle").ValueOr(String()));
        InvalidateAll();
    }));
    AddProperty<String>("Midi Map Label", PropertyType::kString, String());
    // The flag is set by the first change and not cleared again, so GetMIDIMapLabel gives no label
    // until one has been supplied.
    modConnections_.emplace_back(ConnectChanged("Midi Map Label", [this] {
        midiLabel_ = GetProperty<String>("Midi Map Label").ValueOr(String());
        hasMidiLabel_ = true;
    }));
    for (const char* property :
         {"Midi Label X Offset", "Midi Label Y Offset", "Midi Map X Offset", "Midi Map Y Offset"}) {
        AddProperty<int>(property, PropertyType::kInt, 0);
        // No field holds these offsets. They are read through IntOf when needed, so a change only
        // has to rerun the placing.
        modConnections_.emplace_back(ConnectChanged(property, [this] { OnBoundsChanged(); }));
    }
    const float radii[] = {20.0f, 23.0f, 26.0f};
    for (unsigned i = 0; i < 3; ++i) {
        const String property = String("Arc %1 Radius").ArgUInt(i);
        AddProperty<float>(property, PropertyType::kFloat, radii[i]);
        modConnections_.emplace_back(ConnectChanged(property, [this, property, i] {
            if (info_)
                info_->SetRadius(i, GetProperty<float>(property).ValueOr(0.0f));
        }));
    }
}

int VeskModSliderGroup::IntOf(const char* property) const
{
    return GetProperty<int>(property).ValueOr(0);
}

// Needs a finished constructor, as amounts_, info_ and meter_ are used unchecked; the map control
// is tested because it may already be destroyed.
void VeskModSliderGroup::SetControllerKeyPath(const String& keyPath)
{
    amounts_->SetAmountKeyPaths(keyPath);
    amounts_->SetCombineKeyPaths(keyPath);
    SliderGroup::SetControllerKeyPath(keyPath);
    info_->SetKeyPath(keyPath);
    meter_->SetKeyPath(keyPath);
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
}

void VeskModSliderGroup::SetSourceIndex(int index)
{
    meter_->SetSourceIndex(index);
}

float VeskModSliderGroup::GetHandleCentre(float value) const
{
    // ValueToPosition gives the left edge of the handle image, and the constant moves that to the
    // handle's middle.
    return float(ValueToPosition(value)) + kHandleCentreOffset;
}

bool VeskModSliderGroup::GetMIDIMapLabel(unsigned& font, String& text, Point& position) const
{
    // Returns before writing any output, so the caller's font, text and position stay as they
    // were.
    if (!hasMidiLabel_ || !midiLabelShown_)
        return false;
    font = 2;
    text = midiLabel_;
    position = {GetAbsolutePosition().x + IntOf("Midi Label X Offset"),
                GetAbsolutePosition().y + IntOf("Midi Label Y Offset")};
    return true;
}

void VeskModSliderGroup::OnBoundsChanged()
{
    SliderGroup::OnBoundsChanged();
    if (slider_ != nullptr)
        slider_->SetBounds(0, 0, Width(), handleHeight_ + 3);
    if (meter_ != nullptr)
        meter_->SetBounds(0, 0, Width(), Height());
    // The map control does not move with the group, so its absolute place is worked out anew here.
    if (midiMap_ != nullptr)
        midiMap_->Place(1, {GetAbsolutePosition().x + IntOf("Midi Map X Offset"),
                            GetAbsolutePosition().y + IntOf("Midi Map Y Offset")});
}

void VeskModSliderGroup::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    if (background_ && !background_->IsEmpty())
        context.DrawImage(*background_, background_->Bounds(), {trackLeft_, trackTop_}, alpha);
    if (!lines_ || lines_->Width() != Width() || lines_->Height() != Height())
        lines_ = DIBits::Create(Width(), Height(), 0u, true);
    if (lines_ && !lines_->IsEmpty()) {
        std::fill_n(lines_->Pixels(), size_t(lines_->Stride()) * size_t(lines_->Height()), 0u);
        lines_->SetHasAlpha(true);
        {
            AGGRenderer renderer(*lines_, lines_->Bounds(), false);
            const float v = CurrentValue();
            const value_range<float> range = GetController()->GetRange();
            // Taken from the slider, at whose position the handle is drawn, so the lines start at
            // the handle's middle.
            const float centre = float(slider_ != nullptr ? slider_->GetPosition() : 0) + kHandleCentreOffset;
            const float left = float(trackLeft_ + 2);
            // Keeps the lines inside the track: with trackLeft_ at 10 and a background 100 wide,
            // they may run from 12 to 107.
            const float right = float(trackLeft_ + (background_ ? background_->Width() : 0) - 3);
            const auto pos = [this](float x) { return GetHandleCentre(x); };
            for (unsigned i = 0; i < 3; ++i) {
                const VeskModControllerCommon::Target& t = info_->GetTarget(i);
                if (t.sourceType == nullptr || t.sourceType->GetValue() == 0)
                    continue;
                // A source without an amount parameter counts as amount 0, where the knob skips
                // the slot. A range of 0 to 10 with amount 0.5 gives a span of 5; a reversed range
                // gives 0.
                const float a = t.amount != nullptr ? t.amount->GetValue() : 0.0f;
                const float span = range.first > range.last ? 0.0f : (range.last - range.first) * a;
                const float y = t.radius;
                // Value 4, range 0 to 10 and amount -0.3 give two lines that cover 1 to 7 and meet
                // at the handle. The negative amount swaps the colours, so the part below the
                // handle takes the positive one.
                if (ModArcs::IsBipolar(t.sourceType->GetValue())) {
                    const float from = std::max(pos(v - std::fabs(span)), left);
                    const float to = std::min(pos(v + std::fabs(span)), right);
                    renderer.DrawLine(from, y, centre, y, kLineWidth, a >= 0 ? t.negative : t.positive);
                    renderer.DrawLine(centre, y, to, y, kLineWidth, a >= 0 ? t.positive : t.negative);
                } else {
                    // For value 4 and span 5 the line runs from the handle to 9. A negative amount
                    // puts end on the handle's left, so the calls swap their points: right caps
                    // the right-hand point and left the other.
                    const float end = pos(v + span);
                    if (a > 0)
                        renderer.DrawLine(std::min(end, right), y, std::max(centre, left), y, kLineWidth, t.positive);
                    else
                        renderer.DrawLine(std::min(centre, right), y, std::max(end, left), y, kLineWidth, t.positive);
                }
            }
        }
        context.DrawImage(*lines_, lines_->Bounds(), {0, 0}, alpha);
    }
    Window::Draw(context);
    if (handle_ && !handle_->IsEmpty() && slider_ != nullptr)
        context.DrawImage(*handle_, handle_->Bounds(), {slider_->GetPosition(), 1}, alpha);
}

bool VeskModSliderGroup::OnRightMouseDown(const MouseEvent&)
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return true;
    // Unlike the knob's request, this one carries no combine callback or values, so only the
    // source choice reaches info_. The callbacks hold a bare this and need the group alive.
    Command::CommandInvocationModCommands request(this);
    request.items.push_back({String("Copy"), [this] { OnMenuCommand(0); }});
    request.items.push_back({String("Paste"), [this] { OnMenuCommand(1); }});
    request.items.push_back({String("Edit"), [this] { OnMenuCommand(2); }});
    request.sourceCallback = [this](const String& item) { info_->HandleModAssignItem(item); };
    request.target = true;
    canvas->GetCommandManager().Invoke(request);
    return true;
}

} // namespace UI
