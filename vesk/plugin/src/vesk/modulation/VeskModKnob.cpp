/*
 * Paints the knob in layers (background, arcs, child windows, tick) and keeps its helpers on one
 * parameter. SetControllerKeyPath hands a key path to the amount column, the base knob, the target
 * state in common_ and the meter; Draw then reads the slots' sources, amounts and colours back
 * from common_. When the sources change, common_ signals it, and the meter is shown or hidden and
 * the knob repainted. Layout properties arrive through handlers held in modConnections_, which
 * copy them into fields or pass them to a helper.
 */
#include "vesk/modulation/VeskModKnob.h"

#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/synth/modulation/ModSourceType.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr size_t kClipboardLimit = 10000;

} // namespace

VeskModKnob::VeskModKnob(Frame* frame, Window* parent, const String& name) : VeskKnob(frame, parent, name)
{
    innerArcColour_ = GetPaletteColor("ModKnobInnerArcColor").value_or(0u);
    background_ = GetImageResource(String(kDefaultBackground));
    if (background_)
        arcImage_ = DIBits::Create(background_->Width(), background_->Height(), 0u, true);
    // Runs before amounts_, common_ and meter_ exist, so the handlers it connects have to test
    // those pointers.
    RegisterModProperties();
    amounts_ = new VeskModKnobAmountContainer(frame, this, String("Amounts"), false);
    amounts_->SetLayoutMode(kLayoutFull);
    common_ = std::make_unique<VeskModControllerCommon>(this, amounts_);
    // meter_ is created further down, so a signal before then only repaints. With no source in any
    // slot there is no modulated value to follow, and the meter is hidden.
    modConnections_.emplace_back(common_->SourcesChanged.connect([this](bool none) {
        if (meter_ != nullptr)
            none ? meter_->Hide() : meter_->Show();
        InvalidateAll();
    }));
    meter_ = new VeskModMeterContainer(frame, this, name + String(" Mod Meter Container"), 0);
    labelOffsetY = -25;
    OnBoundsChanged();
    labelOffsetX = -13;
    OnBoundsChanged();
}

VeskModKnob::~VeskModKnob()
{
    // The handlers capture this and reach the helpers, so they are disconnected first. common_
    // goes next, while the base window it was given as owner is still whole.
    modConnections_.clear();
    common_.reset();
}

void VeskModKnob::RegisterModProperties()
{
    const std::pair<const char*, float*> floats[] = {
        {"Arc Weight", &arcWeight_}, {"Inner Arc Weight", &innerArcWeight_}, {"Inner Arc Radius", &innerArcRadius_}};
    for (const auto& [property, field] : floats) {
        AddProperty<float>(property, PropertyType::kFloat, *field);
        // Lambdas before C++20 cannot capture structured bindings, hence the named copies. Both
        // are pointers, to a literal and to a member, so they outlive the local array.
        modConnections_.emplace_back(ConnectChanged(property, [this, property = property, field = field] {
            *field = GetProperty<float>(property).ValueOr(*field);
        }));
    }
    AddProperty<String>("Mod Knob BG", PropertyType::kString, String(kDefaultBackground));
    modConnections_.emplace_back(ConnectChanged("Mod Knob BG", [this] {
        background_ = GetImageResource(GetProperty<String>("Mod Knob BG").ValueOr(String()));
        InvalidateAll();
    }));
    AddProperty<bool>("Min is -Inf", PropertyType::kBool, false);
    modConnections_.emplace_back(ConnectChanged(
        "Min is -Inf", [this] { SetMinusInfinityAtMinimum(GetProperty<bool>("Min is -Inf").ValueOr(false)); }));
    AddProperty<bool>("Draw Inner Arc From Zero", PropertyType::kBool, false);
    modConnections_.emplace_back(ConnectChanged("Draw Inner Arc From Zero", [this] {
        innerArcFromZero_ = GetProperty<bool>("Draw Inner Arc From Zero").ValueOr(false);
    }));
    AddProperty<bool>("Gain Miniknob Sensitivity", PropertyType::kBool, false);
    modConnections_.emplace_back(ConnectChanged("Gain Miniknob Sensitivity", [this] {
        if (amounts_ != nullptr)
            amounts_->SetGainSensitivity(GetProperty<bool>("Gain Miniknob Sensitivity").ValueOr(false));
    }));
    // The drag buttons read the same property type: one value type for both, so that a layout's
    // value reaches whichever of them registered the type second.
    using DSP::Vesk::ModSourceType;
    AddEnumProperty<ModSourceType>(
        "Modulation Source Type", DSP::Vesk::kModSourceTypeNames, DSP::Vesk::kModSourceTypeCount,
        "Modulation Source Type", ModSourceType::None, [this] {
            // The cast comes before the limit, so a negative value wraps to a large one and also
            // ends at 7. Only the inner arc's colour uses this; the slots' source types come from
            // common_.
            sourceType_ = std::min(
                unsigned(GetProperty<ModSourceType>("Modulation Source Type").ValueOr(ModSourceType::None)), 7u);
            InvalidateAll();
        });
    // Slot 0 lies outermost. Steps of 4 against a default arc weight of 2.5 leave 1.5 between
    // neighbouring arcs.
    const float radii[] = {27.5f, 23.5f, 19.5f};
    for (unsigned i = 0; i < 3; ++i) {
        const String property = String("Arc %1 Radius").ArgUInt(i);
        AddProperty<float>(property, PropertyType::kFloat, radii[i]);
        modConnections_.emplace_back(ConnectChanged(property, [this, property, i] {
            if (common_)
                common_->SetRadius(i, GetProperty<float>(property).ValueOr(0.0f));
        }));
    }
    AddProperty<String>("Mod Meter Delegate Path", PropertyType::kString, String("ModMeterDelegates"));
    modConnections_.emplace_back(ConnectChanged("Mod Meter Delegate Path", [this] {
        if (meter_ != nullptr)
            meter_->SetDelegatesKey(GetProperty<String>("Mod Meter Delegate Path").ValueOr(String()));
    }));
}

// Needs a finished constructor, as the helpers are used unchecked. For "Mod.LFO_Rate" the amount
// knob of slot 1 is bound to "Mod.LFO_Rate_Target1_Amount", while the meter works from the last
// part alone.
void VeskModKnob::SetControllerKeyPath(const String& keyPath)
{
    amounts_->SetAmountKeyPaths(keyPath);
    amounts_->SetCombineKeyPaths(keyPath);
    VeskKnob::SetControllerKeyPath(keyPath);
    common_->SetKeyPath(keyPath);
    meter_->SetKeyPath(keyPath);
}

void VeskModKnob::SetSourceIndex(int index)
{
    meter_->SetSourceIndex(index);
}

void VeskModKnob::OnEnabledChanged()
{
    if (amounts_ != nullptr)
        amounts_->SetEnabled(IsEnabled());
    if (meter_ != nullptr)
        meter_->SetEnabled(IsEnabled());
    VeskKnob::OnEnabledChanged();
}

void VeskModKnob::OnBoundsChanged()
{
    VeskKnob::OnBoundsChanged();
    if (meter_ != nullptr)
        meter_->SetBounds(0, 0, Width(), Height());
    if (amounts_ != nullptr) {
        const Rect r = amounts_->GetBounds();
        // A layout that places no column leaves it without height, and its slots out of every
        // pointer's reach: it then takes the shipped column's place at the knob's right edge. A
        // knob too short for the three slots shows none: cut by the knob's edge, they would lie
        // over its face and take the pointer from it.
        if ((r.Height() <= 1 || r == codeColumn_) && Width() > kAmountsWidth) {
            // A knob 80 wide and 60 high gets a column at x 55, 60 high, and hides it since 60 is
            // under 75; at 76 high the column is 76 high and shown.
            amounts_->SetBounds(Width() - kAmountsWidth, 0, kAmountsWidth, std::min(Height(), kAmountsHeight));
            // Read back after SetBounds, so that the comparison above recognises this placement at
            // the next resize and moves the column along.
            codeColumn_ = amounts_->GetBounds();
            Height() >= kAmountsSlotsHeight ? amounts_->Show() : amounts_->Hide();
        } else {
            // Reached when the column has other bounds than those set here, or the knob is too
            // narrow. Show undoes a Hide from the branch above; the column is then stretched to
            // the knob's right edge.
            if (codeColumn_) {
                codeColumn_.reset();
                amounts_->Show();
            }
            amounts_->SetBounds(r.left, r.top, Width() - r.left, r.Height());
        }
    }
}

void VeskModKnob::Draw(DrawContext& context)
{
    const unsigned alpha = FaceAlpha();
    if (background_ && !background_->IsEmpty())
        context.DrawImage(*background_, background_->Bounds(), {0, 0}, alpha);
    if (!arcImage_ || arcImage_->Width() != Width() || arcImage_->Height() != Height())
        arcImage_ = DIBits::Create(Width(), Height(), 0u, true);
    if (arcImage_ && !arcImage_->IsEmpty()) {
        // The image is reused between frames, so the previous arcs have to be wiped first.
        std::fill_n(arcImage_->Pixels(), size_t(arcImage_->Stride()) * size_t(arcImage_->Height()), 0u);
        arcImage_->SetHasAlpha(true);
        {
            AGGRenderer renderer(*arcImage_, arcImage_->Bounds(), false);
            const auto [cx, cy] = GetKnobCentre();
            const value_range<int32_t> positions = GetPositionRange();
            const float a0 = AngleForPosition(positions.first), a1 = AngleForPosition(positions.last);
            const float c = AngleForPosition(GetPosition());
            const float v = GetController()->GetValue();
            const value_range<float> range = GetValueRange();
            const auto arc = [&](float weight, float radius, float from, float to, uint32_t colour) {
                renderer.DrawArc(cx, cy, weight, radius, std::min(from, to), std::max(from, to), colour, 1.0f);
            };
            bool active = false;
            for (unsigned s = 0; s < 3; ++s) {
                const VeskModControllerCommon::Target& t = common_->GetTarget(s);
                if (t.sourceType == nullptr || t.amount == nullptr || t.sourceType->GetValue() == 0)
                    continue;
                // Set before the span is known: a slot with a source but no span draws nothing,
                // yet still suppresses the plain inner arc.
                active = true;
                const unsigned type = t.sourceType->GetValue();
                const float a = t.amount->GetValue();
                const bool bipolar = ModArcs::IsBipolar(type);
                const auto span = ModArcs::ModulatedSpan(GetScaleType(), bipolar, v, range.first, range.last, a);
                if (!span)
                    continue;
                // Angles fall as the value rises, so a1 is the lower limit and a0 the upper. With
                // a0 = 4 and a1 = -1, a high end at -1.5 is held at -1 and a low end at 4.3 at 4.
                // A missing end falls back to the current angle c.
                const float e = std::max(span->high ? AngleForValue(*span->high) : c, a1);
                const float b = std::min(span->low ? AngleForValue(*span->low) : c, a0);
                // A one-sided source gets a single arc in the positive colour, whatever the sign
                // of its amount. A bipolar one gets two arcs that meet at c, and a negative amount
                // swaps their colours.
                if (!bipolar) {
                    arc(arcWeight_, t.radius, e, b, t.positive);
                } else {
                    arc(arcWeight_, t.radius, e, c, a >= 0 ? t.positive : t.negative);
                    arc(arcWeight_, t.radius, c, b, a >= 0 ? t.negative : t.positive);
                }
            }
            if (!active) {
                // With no source assigned, the arc runs from zero or the range's start to the
                // current position. innerArcColour_ steps in when the palette lacks the source's
                // colour.
                const float z = innerArcFromZero_ ? 0.0f : range.first;
                const uint32_t colour =
                    GetPaletteColor(ModArcs::ColoursOf(sourceType_).positive).value_or(innerArcColour_);
                arc(innerArcWeight_, innerArcRadius_, AngleForValue(z), c, colour);
            }
        }
        context.DrawImage(*arcImage_, arcImage_->Bounds(), {0, 0}, alpha);
    }
    // Window::Draw and not VeskKnob::Draw, since the face is already drawn above; the tick follows
    // so that it lies on top.
    Window::Draw(context);
    DrawTick(context, alpha);
}

void VeskModKnob::CopyValue()
{
    Util::Clipboard::SetData(nullptr, {}, {}, String::NumberFloat(GetController()->GetValue(), 6, 'f'));
}

bool VeskModKnob::ApplyPastedText(const String& text)
{
    const checked_value<double> number = text.Trimmed().ToDouble();
    // The second test catches numbers such as 1e300, finite as a double but not as a float.
    // Returning here comes before any gesture is begun.
    if (!number || !std::isfinite(*number) || !std::isfinite(float(*number)))
        return false;
    const value_range<float> range = GetController()->GetRange();
    // std::clamp needs its bounds in order, so a range that runs downwards is sorted first. For a
    // range of 0 to 1, pasting 3 sets 1 and returns true.
    const float value = std::clamp(float(*number), std::min(range.first, range.last),
                                   std::max(range.first, range.last));
    BeginGesture();
    SetValue(value);
    EndGesture();
    return true;
}

bool VeskModKnob::PasteValue()
{
    return ApplyPastedText(Util::Clipboard::GetText(nullptr, kClipboardLimit));
}

bool VeskModKnob::OnRightMouseDown(const MouseEvent&)
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return true;
    // The callbacks hold a bare this, so they may run only while the knob exists.
    Command::CommandInvocationModCommands request(this);
    request.items.push_back({String("Copy"), [this] { CopyValue(); }});
    request.items.push_back({String("Paste"), [this] { PasteValue(); }});
    request.items.push_back({String("Edit"), [this] { RunInlineEdit(); }});
    request.sourceCallback = [this](const String& item) { common_->HandleModAssignItem(item); };
    // The menu calls back with (value, index); the target state takes (slot, value).
    request.combineCallback = [this](uint32_t value, uint32_t index) { common_->SetCombineOperation(index, value); };
    // Three slots share two combine operations, read here so that the request carries their values
    // at the time of the click.
    request.combineValues = {common_->GetCombineOperation(0), common_->GetCombineOperation(1)};
    request.target = true;
    canvas->GetCommandManager().Invoke(request);
    return true;
}

} // namespace UI
