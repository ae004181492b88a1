/*
 * Shows one modulation slot as an icon and an arc, and turns presses, drags, drops and menu
 * choices into parameter changes. BindTarget stores the group, name and slot that AssignSource
 * later passes on, and subscribes to the slot's source and type parameters, so icon, lock and arc
 * colour follow those parameters and not the input handlers. A source can come from a drag carried
 * inside the editor, a native drop or the menu, and these routes meet in AssignSource. The
 * highlight flag links them to drawing and input: while set, the arc becomes a full ring and a
 * press assigns the carried source instead of starting an amount drag.
 */
#include "vesk/modulation/VeskMiniKnob.h"

#include "vesk/controllers/ModController.h"
#include "vesk/controllers/ModDragController.h"
#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/ui/UndoRequest.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/DragDrop.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace UI {

namespace {

// Listed in the order of DrawMode; a new mode needs its name here and a higher count in
// RegisterProperties.
const char* const kDrawModeNames[] = {"Under", "Left"};
constexpr const char* kModSourceType = "DragDataTypeModSource";
constexpr unsigned kNorthSouth = 5;

// The arc colour of a source type; type 0 draws nothing.
uint32_t TypeColour(const Window& window, unsigned type)
{
    if (type == 0)
        return 0u;
    return window.GetPaletteColor(ModArcs::ColoursOf(type).positive).value_or(0u);
}

bool CtrlHeld(unsigned flags)
{
    return (flags & MouseFlag::kCtrl) != 0;
}

} // namespace

VeskMiniKnob::VeskMiniKnob(Frame* frame, Window* parent, const String& name) : Knob(frame, parent, name, String(), 2)
{
    ShowLabel(false);
    ShowReadout(false);
    SetTracksHover(true);
    arcColour_ = GetPaletteColor("ModKnobTypeNoneColor").value_or(0u);
    // An icon's position equals its source index, which OnModSourceChanged uses to look it up. The
    // array holds 23 icons, so the source table must not grow past that without enlarging it.
    const auto& sources = ModArcs::Sources();
    for (size_t i = 0; i < sources.size(); ++i)
        icons_[i] = GetImageResource(String(kIconFolder) + sources[i].icon);
    icon_ = icons_[0];
    masterIcon_ = GetImageResource(String(kIconFolder) + "e5_mastergain_input.png");
    // The arc image starts at the icon's size, or at 0 by 0 when the first icon did not load; Draw
    // skips an empty one, and OnBoundsChanged replaces it once the knob's size differs.
    const int w = icons_[0] ? icons_[0]->Width() : 0, h = icons_[0] ? icons_[0]->Height() : 0;
    arcImage_ = DIBits::Create(w, h, 0u, true);
    RegisterProperties();
    connections_.emplace_back(DragStarted.connect([this] {
        // Remembered so that OnMouseLeave keeps the resize cursor when the pointer leaves the knob
        // in the middle of a drag.
        amountDrag_ = true;
        SetCursorWithOverride(Cursor::FromKind(kNorthSouth), false);
    }));
    connections_.emplace_back(DragEnded.connect([this] {
        amountDrag_ = false;
        SetCursorWithOverride(Cursor::FromKind(0), false);
    }));
    SetAcceptedDragTypes({String("String"), String(kModSourceType)});
}

VeskMiniKnob::~VeskMiniKnob() = default;

void VeskMiniKnob::RegisterProperties()
{
    // These seeds are repeated as fallbacks in Draw, so change both together.
    const std::pair<const char*, float> arcs[] = {
        {"Arc Center X", 11.5f}, {"Arc Center Y", 10.0f}, {"Arc Weight", 1.8f}, {"Arc Radius", 6.0f}};
    for (const auto& [property, seed] : arcs) {
        AddProperty<float>(property, PropertyType::kFloat, seed);
        connections_.emplace_back(ConnectChanged(property, [this] { InvalidateAll(); }));
    }
    AddEnumProperty<DrawMode>("Draw Mode", kDrawModeNames, 2, "Draw Mode", Under, [this] { InvalidateAll(); });
    AddProperty<int>("Decimal Places", PropertyType::kInt, 2);
    connections_.emplace_back(ConnectChanged("Decimal Places", [this] {
        readoutDecimals = std::max(GetProperty<int>("Decimal Places").ValueOr(2), 0);
        UpdateReadout();
    }));
}

float VeskMiniKnob::Arc(const char* property, float fallback) const
{
    return GetProperty<float>(property).ValueOr(fallback);
}

void VeskMiniKnob::SetCombineKeyPaths(const String& keyPath)
{
    combine_.clear();
    // The key path carries a placeholder that receives 0 and then 1. Unresolved parameters stay in
    // the list as null, so a position in it is still the operation's index; users must check for
    // null.
    for (unsigned i = 0; i < 2; ++i)
        combine_.push_back(ResolveParam<Controller::EnumParam>(*this, keyPath.Arg(String::NumberUnsigned(i))));
}

void VeskMiniKnob::BindTarget(const String& path, unsigned slot)
{
    // The part after the first dot is split at underscores: "routing.Master_Gain" gives group
    // "Master" and name "Gain". Both must be set before the source is read below, because
    // OnModSourceChanged compares them to detect the locked case.
    const checked_value<unsigned> dot = path.IndexOf('.');
    std::vector<String> pieces;
    (dot ? path.Mid(*dot + 1) : path).Split('_', pieces);
    group_ = pieces.empty() ? String() : pieces[0];
    name_ = pieces.size() > 1 ? pieces[1] : String();
    slot_ = slot;

    // Dropped explicitly, because when the new path resolves to neither kind of parameter nothing
    // below would replace the old subscription.
    sourceConnection_.disconnect();
    const String source = path + String("_Target%1_ModSource").ArgUInt(slot);
    // The source index may be held by an enumerated or a float parameter. Either way the current
    // value is applied straight after connecting, so the icon is right before the first change
    // arrives.
    if (auto* e = ResolveParam<Controller::EnumParam>(*this, source)) {
        sourceConnection_ = e->valueChanged.connect([this](const unsigned& v) { OnModSourceChanged(v); });
        OnModSourceChanged(e->GetValue());
    } else if (auto* f = ResolveParam<Controller::FloatParam>(*this, source)) {
        sourceConnection_ = f->valueChanged.connect([this](const float& v) { OnModSourceValue(v); });
        OnModSourceValue(f->GetValue());
    }
    typeConnection_.disconnect();
    if (auto* type = ResolveParam<Controller::EnumParam>(*this, path + String("_Target%1_ModType").ArgUInt(slot))) {
        typeConnection_ = type->valueChanged.connect([this](const unsigned& v) { OnModTypeChanged(v); });
        OnModTypeChanged(type->GetValue());
    }
    SetUndoLabels(String("%1 Mod Amount Target %2").Arg(name_).ArgUInt(slot), String());
    // Assigning to a scoped connection disconnects the one it held, so binding again does not send
    // each undo entry twice.
    undoConnection_ = UndoLabelSignal.connect([this](const String& label) { SendUndoEntry(label); });
    combineUndoConnection_ = CombineUndoRequested.connect([this](const String& label) { SendUndoEntry(label); });
}

void VeskMiniKnob::OnModSourceValue(float value)
{
    // Written as a negated range test because comparisons with NaN are false, so NaN is turned
    // away too; converting it to unsigned would be undefined. A fraction is cut off: 21.9 selects
    // source 21.
    if (!(value >= 0.0f && value <= 22.0f))
        return;
    OnModSourceChanged(unsigned(value));
}

void VeskMiniKnob::OnModSourceChanged(unsigned index)
{
    if (index >= 23)
        return;
    // Only this source on this one target locks the knob; a later change to another index takes
    // the else branch and unlocks it.
    if (index == 10 && group_ == String("Master") && name_ == String("Gain")) {
        icon_ = masterIcon_;
        locked_ = true;
        SetToolTip(String("Master voice envelope"));
        assigned_ = String(ModArcs::Sources()[10].display);
    } else {
        icon_ = icons_[index];
        locked_ = false;
        SetToolTip(String("Drag a modulator here to assign modulation to this parameter, then drag to set the "
                          "modulation amount"));
        // Index 0 means no source. The empty optional also hides the "Edit Mod Amount" menu entry
        // and the resize cursor on hover.
        if (index == 0)
            assigned_.reset();
        else
            assigned_ = String(ModArcs::Sources()[index].display);
    }
    InvalidateAll();
}

void VeskMiniKnob::OnModTypeChanged(unsigned type)
{
    arcColour_ = TypeColour(*this, type);
    InvalidateAll();
}

// "None" disconnects the slot if it is connected; other names are connected through their
// "Output". Callers with names from a drag or a drop check them with IsAssignableName first, as
// nothing is checked here.
void VeskMiniKnob::AssignSource(const String& name)
{
    if (ModController* mod = PublishedModController(*this)) {
        if (name == String("None")) {
            if (mod->IsSourceConnected(group_, name_, slot_))
                mod->DisconnectSource(group_, name_, slot_);
        } else {
            mod->ConnectSource(name, String("Output"), group_, name_, slot_);
            // Connecting goes through the controller, so its combine operations are copied back
            // into the parameters afterwards to keep the two in step.
            for (unsigned i = 0; i < 2; ++i)
                if (i < combine_.size() && combine_[i] != nullptr)
                    combine_[i]->SetValueWithGrab(mod->GetTargetSlotCombineOperation(group_, name_, i));
        }
    }
    // The amount goes back to its default, so a new source does not inherit the depth set for the
    // one before.
    GetController()->SetValueWithGrab(GetController()->GetDefaultValue());
}

void VeskMiniKnob::SetCombineOperation(unsigned value, unsigned index)
{
    if (index >= combine_.size() || combine_[index] == nullptr)
        return;
    combine_[index]->SetValueWithGrab(value);
    // Reaches SendUndoEntry through the connection made in BindTarget, after the value has been
    // written.
    CombineUndoRequested(String("%1 Mod Combine Type Target %2").Arg(name_).ArgUInt(slot_));
}

void VeskMiniKnob::SendUndoEntry(const String& label)
{
    SendAddToUndoStack(this, label);
}

// True means a source was assigned and the mouse event is used up. On false, OnMouseUp goes on to
// the normal knob release. The highlight is cleared even when the carried source turns out not to
// be assignable.
bool VeskMiniKnob::AssignDraggedSource()
{
    ModDragController* drag = ModDragController::Find(GetCanvas());
    if (drag == nullptr)
        return false;
    ClearHighlight();
    // A source picked up with a click stays readable while its second click's release is delivered.
    const std::optional<String> source = drag->GetSource();
    if (!source || !ModArcs::IsAssignableName(*source))
        return false;
    AssignSource(*source);
    return true;
}

void VeskMiniKnob::ClearHighlight()
{
    if (!highlight_)
        return;
    highlight_ = false;
    InvalidateAll();
}

void VeskMiniKnob::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    if (icon_ && !icon_->IsEmpty())
        context.DrawImage(*icon_, icon_->Bounds(), {0, 0}, alpha);
    if (locked_ || !arcImage_ || arcImage_->IsEmpty())
        return;
    // The image is reused between paints, so the previous arc has to be wiped first.
    std::fill_n(arcImage_->Pixels(), size_t(arcImage_->Stride()) * size_t(arcImage_->Height()), 0u);
    arcImage_->SetHasAlpha(true);
    {
        AGGRenderer renderer(*arcImage_, arcImage_->Bounds(), false);
        const float v = GetController()->GetValue();
        const float c = AngleForPosition(GetPosition());
        constexpr float kTop = std::numbers::pi_v<float> / 2;
        // The arc's ends swap with the sign: a positive amount runs from its own angle to the top,
        // zero or a negative one from the top to its angle.
        float first = v > 0 ? c : kTop, second = v > 0 ? kTop : c;
        uint32_t colour = arcColour_;
        // While a source hovers, a full ring from 0 to 2 pi in the source's colour replaces the
        // amount arc.
        if (highlight_) {
            first = 0.0f;
            second = 2.0f * std::numbers::pi_v<float>;
            colour = highlightColour_;
        }
        renderer.DrawArc(Arc("Arc Center X", 11.5f), Arc("Arc Center Y", 10.0f), Arc("Arc Weight", 1.8f),
                         Arc("Arc Radius", 6.0f), first, second, colour, 1.0f);
    }
    // The arc was drawn at full opacity, so the window's alpha is applied once, here, as for the
    // icon.
    context.DrawImage(*arcImage_, arcImage_->Bounds(), {0, 0}, alpha);
}

void VeskMiniKnob::OnBoundsChanged()
{
    if (!arcImage_ || arcImage_->Width() != Width() || arcImage_->Height() != Height())
        arcImage_ = DIBits::Create(Width(), Height(), 0u, true);
}

bool VeskMiniKnob::OnMouseDown(const MouseEvent& event)
{
    if (locked_)
        return true;
    // With a source hovering, the press belongs to the assignment and must not reach the base,
    // which would treat it as a knob press.
    if (highlight_)
        return AssignDraggedSource();
    const bool handled = Knob::OnMouseDown(event);
    // OnMouseMove works from the last point and position, so both are taken after the base has
    // handled the press.
    previousPoint_ = event.position;
    previousPosition_ = GetPosition();
    return handled;
}

bool VeskMiniKnob::OnMouseUp(const MouseEvent& event)
{
    if (locked_)
        return true;
    if (AssignDraggedSource())
        return true;
    return Knob::OnMouseUp(event);
}

bool VeskMiniKnob::OnRightMouseDown(const MouseEvent&)
{
    if (locked_)
        return true;
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return true;
    Command::CommandInvocationModCommands request(this);
    // Amount editing is offered only when a source is assigned.
    if (assigned_)
        request.items.push_back({String("Edit Mod Amount"), [this] { RunInlineEdit(); }});
    request.sourceCallback = [this](const String& source) { AssignSource(source); };
    request.combineCallback = [this](uint32_t value, uint32_t index) { SetCombineOperation(value, index); };
    for (Controller::EnumParam* p : combine_)
        if (p != nullptr)
            request.combineValues.push_back(p->GetValue());
    request.target = false;
    canvas->GetCommandManager().Invoke(request);
    return true;
}

bool VeskMiniKnob::OnMouseMove(const MouseEvent& event)
{
    // Moves count only while this knob holds the mouse capture; plain hovering is left to others.
    if (GetFrame() == nullptr || GetFrame()->GetCaptureWindow() != this)
        return false;
    if (event.modifiers.Right())
        return true;
    const value_range<int32_t> range = GetPositionRange();
    // Counted in double so that a very wide range cannot overflow int; an empty range counts as 0
    // steps and the knob does not move by dragging.
    const double n = range.last < range.first ? 0.0 : double(range.last) - range.first + 1.0;
    // Y grows downwards, so moving up raises the value, and 100 pixels cover the whole range at
    // sensitivity 1. With a range of 0 to 200, n is 201 and 10 pixels up give 20.1: position 100
    // becomes 120. At sensitivity 0.25 the same move gives 5.025, so 105, and with Ctrl at
    // sensitivity 1 it gives 2.01, so 102.
    double delta = double(previousPoint_.y - event.position.y) * 0.01 * double(dragSensitivity) * n;
    if (CtrlHeld(event.modifiers.Bits()))
        delta *= 0.1;
    // The upper bound is raised to at least the lower one, as std::clamp requires.
    const double target = std::clamp(ModArcs::RoundHalfAway(previousPosition_ + delta), double(range.first),
                                     double(std::max(range.first, range.last)));
    if (int(target) != GetPosition())
        SetPosition(int(target));
    previousPoint_ = event.position;
    previousPosition_ = GetPosition();
    return true;
}

void VeskMiniKnob::OnMouseEnter()
{
    if (locked_)
        return;
    // A source carried by the drag controller highlights the knob, which prepares OnMouseDown to
    // assign it; the resize cursor is skipped, since a press would not change the amount.
    if (const ModDragController* drag = ModDragController::Find(GetCanvas())) {
        if (const std::optional<DSP::Vesk::ModSourceType> type = drag->GetSourceType()) {
            HighlightFor(uint32_t(*type));
            return;
        }
    }
    if (assigned_)
        SetCursorWithOverride(Cursor::FromKind(kNorthSouth), false);
}

void VeskMiniKnob::OnMouseLeave()
{
    if (locked_)
        return;
    ClearHighlight();
    if (!amountDrag_)
        SetCursorWithOverride(Cursor::FromKind(0), false);
}

bool VeskMiniKnob::OnMouseWheel(const MouseEvent& event)
{
    if (locked_)
        return true;
    return Knob::OnMouseWheel(event);
}

unsigned VeskMiniKnob::OnDragEnter(int x, int y, const Native::DragInfo& info)
{
    // The fixed master voice envelope takes no other source, dropped or clicked.
    if (locked_)
        return 0;
    std::vector<uint8_t> bytes;
    // The first byte names the dragged source's type; anything but one byte of 0..7 is no source.
    if (info.GetBytes(String(kModSourceType), bytes) && !bytes.empty() && bytes[0] <= 7)
        HighlightFor(bytes[0]);
    return Knob::OnDragEnter(x, y, info);
}

void VeskMiniKnob::HighlightFor(uint32_t type)
{
    // TypeColour gives 0 for type 0, which would make the ring invisible, so the "none" palette
    // colour is used instead.
    highlightColour_ = type == 0 ? GetPaletteColor("ModKnobTypeNoneColor").value_or(0u) : TypeColour(*this, type);
    highlight_ = true;
    InvalidateAll();
}

unsigned VeskMiniKnob::OnDragOver(int x, int y, const Native::DragInfo& info)
{
    return locked_ ? 0 : Knob::OnDragEnter(x, y, info);
}

void VeskMiniKnob::OnDragLeave()
{
    ClearHighlight();
}

bool VeskMiniKnob::OnDrop(int, int, const Native::DragInfo& info)
{
    if (locked_)
        return false;
    String text;
    if (!info.GetText(String("String"), text))
        return false;
    // Cleared before the name is checked, so text that is refused does not leave the ring behind.
    ClearHighlight();
    // Dropped text comes from any program: only source names assign.
    if (!ModArcs::IsAssignableName(text))
        return false;
    AssignSource(text);
    return true;
}

} // namespace UI
