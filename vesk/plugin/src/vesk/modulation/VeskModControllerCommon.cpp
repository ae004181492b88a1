/*
 * Holds what a modulated control needs to know about its three target slots: source type, amount,
 * arc colours and radius, plus two combine operations. SetKeyPath does the binding and comes
 * first; from then on a type change runs UpdateArcs, which refreshes the colours and reports
 * through SourcesChanged whether any slot has a source, while an amount change only repaints the
 * owner. The lookup helpers at the top are also used by the mini knob.
 */
#include "vesk/modulation/VeskModControllerCommon.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

namespace UI {

// Null for a window without a frame, an empty path, or a value that is not exactly a P*: any_cast
// does not convert between pointer types, so callers can probe one type and then another.
template <typename P> P* ResolveParam(const Window& window, const String& keyPath)
{
    Frame* frame = window.GetFrame();
    if (frame == nullptr || keyPath.IsEmpty())
        return nullptr;
    const std::any value = frame->ResolveKeyPath(keyPath);
    P* const* typed = std::any_cast<P*>(&value);
    return typed ? *typed : nullptr;
}

// The template's body lives in this file, so another parameter type needs its own line here before
// other files can link against it.
template Controller::EnumParam* ResolveParam<Controller::EnumParam>(const Window&, const String&);
template Controller::FloatParam* ResolveParam<Controller::FloatParam>(const Window&, const String&);

ModController* PublishedModController(const Window& window)
{
    Canvas* canvas = window.GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    const std::any value = canvas->ValueForKey(String("Mod"));
    // The cast matches only a value stored as this base pointer type; one stored directly as a
    // ModController pointer would not be found.
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&value);
    return object ? dynamic_cast<ModController*>(*object) : nullptr;
}

VeskModControllerCommon::VeskModControllerCommon(Window* owner, VeskModKnobAmountContainer* amounts)
    : Object(owner->GetName() + String(" Common Info")), owner_(owner), amounts_(amounts)
{
}

VeskModControllerCommon::~VeskModControllerCommon() = default;

void VeskModControllerCommon::SetKeyPath(const String& keyPath)
{
    String path = keyPath;
    // A path such as "dsp.x.Master_Gain" becomes "routing.Master_Gain", with group "Master" and
    // name "Gain". The source types are looked up under this routing path, but the amounts and
    // combine operations under the path as it was passed in.
    if (keyPath.IndexOfString("dsp.")) {
        std::vector<String> parts;
        keyPath.Split('.', parts);
        // Without a parameter id there is nothing to bind.
        if (parts.size() < 3)
            return;
        path = String("routing.") + parts[2];
    }
    path_ = path;
    const checked_value<unsigned> dot = path.IndexOf('.');
    const String id = dot ? path.Mid(*dot + 1) : path;
    std::vector<String> pieces;
    id.Split('_', pieces);
    group_ = pieces.empty() ? String() : pieces[0];
    name_ = pieces.size() > 1 ? pieces[1] : String();

    if (amounts_ != nullptr)
        amounts_->BindTargets(path);
    for (unsigned i = 0; i < 3; ++i) {
        Target& t = targets_[i];
        t.sourceType = ResolveParam<Controller::EnumParam>(*owner_, path + String("_Target%1_ModType").ArgUInt(i));
        if (t.sourceType != nullptr)
            connections_.emplace_back(t.sourceType->valueChanged.connect([this](const unsigned&) { UpdateArcs(); }));
        t.amount = ResolveParam<Controller::FloatParam>(*owner_, keyPath + String("_Target%1_Amount").ArgUInt(i));
        if (t.amount != nullptr)
            connections_.emplace_back(
                t.amount->valueChanged.connect([this](const float&) { owner_->InvalidateAll(); }));
    }
    combine_.clear();
    // Unresolved operations are stored as null so that the index stays the slot number.
    for (unsigned i = 0; i < 2; ++i)
        combine_.push_back(
            ResolveParam<Controller::EnumParam>(*owner_, keyPath + String("_Target%1_CombineOperation").ArgUInt(i)));
    UpdateArcs();
}

void VeskModControllerCommon::UpdateArcs()
{
    // Stays true when no slot resolved or the resolved ones all have type 0.
    bool none = true;
    for (unsigned i = 0; i < 3; ++i) {
        Target& t = targets_[i];
        if (t.sourceType == nullptr)
            continue;
        const unsigned type = t.sourceType->GetValue();
        const ModArcs::TypeColours names = ModArcs::ColoursOf(type);
        t.positive = owner_->GetPaletteColor(names.positive).value_or(0u);
        t.negative = owner_->GetPaletteColor(names.negative).value_or(0u);
        t.radius = owner_->GetProperty<float>(String("Arc %1 Radius").ArgUInt(i)).ValueOr(0.0f);
        if (type != 0)
            none = false;
    }
    SourcesChanged(none);
}

void VeskModControllerCommon::SetRadius(unsigned slot, float radius)
{
    // Holds until the next UpdateArcs, which reads the radius from the owner's property again for
    // slots with a type parameter.
    if (slot < 3)
        targets_[slot].radius = radius;
}

unsigned VeskModControllerCommon::GetCombineOperation(unsigned slot) const
{
    return slot < combine_.size() && combine_[slot] != nullptr ? combine_[slot]->GetValue() : 0u;
}

void VeskModControllerCommon::SetCombineOperation(unsigned slot, unsigned value)
{
    if (slot >= combine_.size() || combine_[slot] == nullptr)
        return;
    combine_[slot]->SetValueWithGrab(value);
}

void VeskModControllerCommon::HandleModAssignItem(const String& item)
{
    ModController* mod = PublishedModController(*owner_);
    if (mod == nullptr)
        return;
    // Finds the lowest slot without a source: with slots 0 and 2 connected it is 1. When all three
    // are taken it stays empty and the chosen item is ignored, so no existing connection is
    // replaced.
    std::optional<uint32_t> free;
    for (uint32_t s = 0; s < 3 && !free; ++s)
        if (!mod->IsSourceConnected(group_, name_, s))
            free = s;
    // "Clear" is a command and not a source name, so it must be handled before the connect below.
    if (item == String("Clear")) {
        for (uint32_t s = 0; s < 3; ++s)
            if (mod->IsSourceConnected(group_, name_, s))
                mod->DisconnectSource(group_, name_, s);
        return;
    }
    if (free)
        mod->ConnectSource(item, String("Output"), group_, name_, *free);
}

} // namespace UI
