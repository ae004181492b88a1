/*
 * Gives the modulation panel one fixed set of parameter proxies and points them at whichever LFO
 * or envelope is selected. The constructor creates the proxies under keys without an index, such
 * as "Depth"; Initialize then follows the selection parameters and sends out the first state. On a
 * selection change Retarget joins each key with a prefix such as "LFO2_" and looks up the new
 * targets. Bound views and routing requests can therefore say "LFO" or "ENV" without knowing the
 * index.
 */
#include "vesk/controllers/ModController.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/element/VeskElementProxy.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/ui/UndoRequest.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/PersistentBoolParam.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "kvbase/util/params/PersistentFloatParam.h"
#include "kvbase/util/params/SyncedHzFloatController.h"

namespace UI {

namespace {

constexpr const char* kName = "Mod";
constexpr const char* kLFOPrefix = "LFO_";
constexpr const char* kEnvelopePrefix = "ENV_";
constexpr uint32_t kSlots = 3;
constexpr int kWarningIcon = 2;

// Templates mark the place of the LFO or envelope number with "%3": "LFO%3_Depth" with index 2
// gives "LFO2_Depth".
String Indexed(const String& base, int32_t index)
{
    return base.Replace(String("%3"), String::Number(index));
}

// Null for an unknown key, and also for a key whose proxy is of another kind.
template <typename T> T* Stored(const std::map<String, ModParamGroup::Entry>& entries, const String& key)
{
    auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    const auto* held = std::get_if<std::shared_ptr<T>>(&found->second);
    return held ? held->get() : nullptr;
}

Controller::EnumParam* EnumAt(Canvas* canvas, const String& keyPath)
{
    const std::any value = canvas->ResolveKeyPath(keyPath);
    // The pointer form of any_cast answers null unless the value holds exactly this pointer type,
    // so a path that leads elsewhere gives null instead of an exception.
    auto* const* param = std::any_cast<Controller::EnumParam*>(&value);
    return param ? *param : nullptr;
}

} // namespace

ModParamGroup::ModParamGroup() = default;
ModParamGroup::~ModParamGroup() = default;

Controller::PersistentFloatParam* ModParamGroup::GetFloat(const String& key) const
{
    return Stored<Controller::PersistentFloatParam>(entries_, key);
}

Controller::PersistentBoolParam* ModParamGroup::GetBool(const String& key) const
{
    return Stored<Controller::PersistentBoolParam>(entries_, key);
}

Controller::PersistentEnumParam* ModParamGroup::GetEnum(const String& key) const
{
    return Stored<Controller::PersistentEnumParam>(entries_, key);
}

ModController::ModController(DSP::Vesk::VeskElement* element, DSP::Vesk::VeskElementProxy* proxy, Canvas* canvas,
                             Window* modView)
    : Object(String("Modulation Controller")), canvas_(canvas), element_(element), proxy_(proxy), modView_(modView)
{
    // The cast fixes the pointer type that is stored, and the destructor's any_cast must name the
    // same one to recognise this object.
    canvas_->SetValueForKey(String(kName), static_cast<Controller::KeyValueCoding*>(this));
    for (const char* base : {"LFO%3_Depth", "LFO%3_Phase", "LFO%3_Shape", "LFO%3_Attack"}) {
        AddParam(String(base), Group::LFO, Kind::Float);
        AddTargets(String(base), Group::LFO);
    }
    for (const char* base : {"LFO%3_Sync", "LFO%3_Restart", "LFO%3_Invert"})
        AddParam(String(base), Group::LFO, Kind::Bool);
    for (const char* base : {"ENV%3_Attack", "ENV%3_Decay", "ENV%3_Sustain", "ENV%3_Release"}) {
        AddParam(String(base), Group::Envelope, Kind::Float);
        AddTargets(String(base), Group::Envelope);
    }
    for (const char* base : {"ENV%3_AttackCurve", "ENV%3_DecayCurve", "ENV%3_ReleaseCurve"})
        AddParam(String(base), Group::Envelope, Kind::Float);
    AddParam(String("ENV%3_Invert"), Group::Envelope, Kind::Bool);
    // Built as the modulation panel has always had it; nothing hands these out.
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        filterRouting_.Add(String("routing.Filter_Cutoff_Target%1_ModType").ArgUInt(slot),
                           std::make_shared<Controller::PersistentEnumParam>(0u, std::vector<String> {"None"}));

    rates_.resize(DSP::Vesk::VeskElement::kLFOCount);
    // The rate controllers come from the published set, not from the element. Where the set is
    // absent or lists fewer, the entry stays null and "Rate" has no target for that LFO.
    if (const auto* contents = PublishedSetContents(*canvas_)) {
        const auto& rates = contents->GetLFORateControllers();
        for (size_t lfo = 0; lfo < rates_.size() && lfo < rates.size(); ++lfo)
            rates_[lfo] = rates[lfo];
    }
    lfo_.Add(String("Rate"), std::make_shared<Controller::PersistentFloatParam>(rates_[0].get()));
    AddTargets(String("LFO%3_Rate"), Group::LFO);
}

ModController::~ModController()
{
    DisconnectTracked();
    const std::any published = canvas_->ValueForKey(String(kName));
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&published);
    // Removes the entry only while it is still this object, so a controller published later under
    // the same name stays.
    if (object && *object == static_cast<Controller::KeyValueCoding*>(this))
        canvas_->RemoveValueForKey(String(kName));
}

ModParamGroup& ModController::GroupOf(Group group)
{
    switch (group) {
    case Group::LFO:
        return lfo_;
    case Group::Envelope:
        return envelope_;
    case Group::LFORouting:
        return lfoRouting_;
    case Group::EnvelopeRouting:
        return envelopeRouting_;
    case Group::FilterRouting:
        break;
    }
    return filterRouting_;
}

const ModParamGroup& ModController::GetGroup(Group group) const
{
    return const_cast<ModController*>(this)->GroupOf(group);
}

String ModController::GroupKey(const String& base, Group group)
{
    // A routing group shares the prefix of its parameter group. "ENV%3_Attack" becomes
    // "ENV_Attack" and then "Attack"; asked for an LFO group it gives an empty key, which AddParam
    // and AddTargets skip.
    const String prefix((group == Group::LFO || group == Group::LFORouting) ? kLFOPrefix : kEnvelopePrefix);
    const String key = base.Replace(String("%3"), String());
    return key.StartsWith(prefix) ? key.Mid(prefix.Length()) : String();
}

void ModController::AddParam(const String& base, Group group, Kind kind)
{
    const String key = GroupKey(base, group);
    if (key.IsEmpty())
        return;
    // Only the constructor leads here, while both selections are 0, so the LFO index also names
    // the envelope's first targets.
    const String name = Indexed(base, selectedLFO_);
    ModParamGroup& params = GroupOf(group);
    switch (kind) {
    case Kind::Float:
        params.Add(key, std::make_shared<Controller::PersistentFloatParam>(element_->GetFloatController(name)));
        break;
    case Kind::Bool:
        params.Add(key, std::make_shared<Controller::PersistentBoolParam>(element_->GetBoolController(name)));
        break;
    case Kind::Enum:
        params.Add(key, std::make_shared<Controller::PersistentEnumParam>(element_->GetEnumController(name)));
        break;
    }
}

// For "LFO%3_Depth" and slot 1 the first key is "Depth_Target1_Amount". Amount and combine
// operation are the element's and go with the parameters; mod type and source belong to the
// routing, so their proxies start with "None" as the single choice until Retarget looks them up.
void ModController::AddTargets(const String& base, Group group)
{
    const Group routing = group == Group::LFO ? Group::LFORouting : Group::EnvelopeRouting;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        AddParam(base + String("_Target%1_Amount").ArgUInt(slot), group, Kind::Float);
        AddParam(base + String("_Target%1_CombineOperation").ArgUInt(slot), group, Kind::Enum);
        for (const char* suffix : {"_Target%1_ModType", "_Target%1_ModSource"}) {
            const String key = GroupKey(base + String(suffix).ArgUInt(slot), routing);
            if (!key.IsEmpty())
                GroupOf(routing).Add(
                    key, std::make_shared<Controller::PersistentEnumParam>(0u, std::vector<String> {"None"}));
        }
    }
}

// The selection and sync parts connect first and then report the current value themselves, as
// connecting alone reports nothing. The LFO selection comes before the sync part, so the "Sync"
// proxy already stands for the selected LFO when it is read.
void ModController::Initialize()
{
    if (Controller::EnumParam* selected = element_->GetEnumController(String("Selected_LFO"))) {
        Track(selected->valueChanged.connect([this](const unsigned& value) { OnLFOSelected(value); }));
        OnLFOSelected(selected->GetValue());
    }
    if (Controller::EnumParam* selected = element_->GetEnumController(String("Selected_ENV"))) {
        Track(selected->valueChanged.connect([this](const unsigned& value) { OnEnvelopeSelected(value); }));
        OnEnvelopeSelected(selected->GetValue());
    }
    if (Controller::PersistentBoolParam* sync = lfo_.GetBool(String("Sync"))) {
        Track(sync->valueChanged.connect([this](const bool& on) { LFOSyncChanged(on); }));
        LFOSyncChanged(sync->GetValue());
    }
    Track(proxy_->GetLFOWavetableChangedSignal().connect([this](uint32_t lfo) { UpdateWavetable(lfo); }));
    // Read once and not followed: 0 shows the LFO view, 1 the envelope view, other values emit
    // nothing. Listeners must be connected before Initialize to receive this.
    if (Controller::EnumParam* view = element_->GetEnumController(String("Selected_Mod_View"))) {
        const unsigned shown = view->GetValue();
        if (shown == 0)
            ShowLFOView();
        else if (shown == 1)
            ShowEnvelopeView();
    }
}

void ModController::OnLFOSelected(unsigned value)
{
    // Set first, because RetargetLFO builds its names from it and UpdateWavetable ignores other
    // LFOs. The proxies move before SelectedLFOChanged goes out, so its listeners read the new
    // LFO's values.
    selectedLFO_ = static_cast<int32_t>(value);
    RetargetLFO();
    UpdateWavetable(value);
    SelectedLFOChanged(selectedLFO_);
    UpdateViewIndexes();
}

void ModController::OnEnvelopeSelected(unsigned value)
{
    selectedEnvelope_ = static_cast<int32_t>(value);
    // Unlike the LFO case, this goes out before the proxies move: a listener that reads them here
    // still gets the previous envelope.
    SelectedEnvelopeChanged(selectedEnvelope_);
    RetargetEnvelope();
    UpdateViewIndexes();
}

void ModController::RetargetLFO()
{
    Retarget(lfo_, lfoRouting_, Indexed(String("LFO%3_"), selectedLFO_), true);
}

void ModController::RetargetEnvelope()
{
    Retarget(envelope_, envelopeRouting_, Indexed(String("ENV%3_"), selectedEnvelope_), false);
}

// Swaps the targets inside the existing proxies and leaves the entries in place. With prefix
// "LFO2_" the key "Depth" targets "LFO2_Depth" in the element, and the routing key
// "Depth_Target0_ModType" targets "routing.LFO2_Depth_Target0_ModType" on the canvas.
void ModController::Retarget(ModParamGroup& params, ModParamGroup& routing, const String& prefix, bool lfo)
{
    for (const auto& [key, entry] : params.GetEntries()) {
        const String name = prefix + key;
        if (lfo && key == "Rate") {
            // An index past the end of rates_, or a negative one turned into a huge size_t, clears
            // the target.
            const size_t n = static_cast<size_t>(selectedLFO_);
            std::get<ModParamGroup::Float>(entry)->SetTarget(n < rates_.size() ? rates_[n].get() : nullptr);
        } else if (const auto* proxy = std::get_if<ModParamGroup::Float>(&entry)) {
            (*proxy)->SetTarget(element_->GetFloatController(name));
        } else if (const auto* proxy = std::get_if<ModParamGroup::Bool>(&entry)) {
            (*proxy)->SetTarget(element_->GetBoolController(name));
        } else if (const auto* proxy = std::get_if<ModParamGroup::Enum>(&entry)) {
            (*proxy)->SetTarget(element_->GetEnumController(name));
        }
    }
    // The two routing groups passed here hold enum proxies only; std::get would throw on another
    // kind. A path that leads to no enum parameter sets a null target.
    for (const auto& [key, entry] : routing.GetEntries())
        std::get<ModParamGroup::Enum>(entry)->SetTarget(EnumAt(canvas_, String("routing.") + prefix + key));
}

void ModController::UpdateViewIndexes()
{
    Window* lfoView = modView_ ? modView_->GetChild(String("LFO View")) : nullptr;
    if (!lfoView)
        return;
    const auto tell = [](Window* view, int32_t index) {
        for (Window* child : view->GetChildren())
            if (auto* target = dynamic_cast<ModSourceIndexTarget*>(child))
                target->SetModSourceIndex(index);
    };
    tell(lfoView, selectedLFO_);
    if (Window* envelopeView = modView_->GetChild(String("Envelope View")))
        tell(envelopeView, selectedEnvelope_);
}

void ModController::UpdateWavetable(uint32_t lfo)
{
    // A load into an LFO that is not selected is ignored; selecting that LFO later calls this
    // again.
    if (static_cast<int32_t>(lfo) != selectedLFO_)
        return;
    const String name = proxy_->GetLFOWavetableName(lfo).Replace(String(".wavetable"), String());
    // A missing wavetable is reported by name and WavetableNameChanged stays silent. Otherwise the
    // empty value goes out first and withdraws an earlier report.
    if (proxy_->IsLFOWavetableMissing(lfo)) {
        MissingWavetableChanged(name);
        return;
    }
    MissingWavetableChanged({});
    WavetableNameChanged(name);
}

// Looks up "LFO_Depth" as "Depth", first among the enums, then the routing, floats and bools. The
// result is stored as a pointer to the base class, which is the type an any_cast such as the one
// in EnumAt must name. An unknown prefix or key gives an empty value.
std::any ModController::ValueForKey(const String& key)
{
    const auto find = [&key](const char* prefix, ModParamGroup& params, ModParamGroup& routing) -> std::any {
        const String k = key.Mid(String(prefix).Length());
        if (Controller::EnumParam* found = params.GetEnum(k))
            return found;
        if (Controller::EnumParam* found = routing.GetEnum(k))
            return found;
        if (Controller::FloatParam* found = params.GetFloat(k))
            return found;
        if (Controller::BoolParam* found = params.GetBool(k))
            return found;
        return {};
    };
    if (key.StartsWith(String(kLFOPrefix)))
        return find(kLFOPrefix, lfo_, lfoRouting_);
    if (key.StartsWith(String(kEnvelopePrefix)))
        return find(kEnvelopePrefix, envelope_, envelopeRouting_);
    return {};
}

std::set<String> ModController::AllKeys() const
{
    std::set<String> keys;
    // Envelope and routing keys are left out, although ValueForKey answers them.
    for (const auto& entry : lfo_.GetEntries())
        keys.insert(String(kLFOPrefix) + entry.first);
    return keys;
}

// With LFO 2 selected "LFO" becomes "LFO2"; a full name such as "LFO0", or another module, passes
// unchanged.
String ModController::ResolveModuleName(const String& module) const
{
    if (module == "LFO")
        return String("LFO") + String::Number(selectedLFO_);
    if (module == "ENV")
        return String("ENV") + String::Number(selectedEnvelope_);
    return module;
}

// Looked up for each request rather than kept, so the routing may be published after this object
// or withdrawn before it.
DSP::Vesk::ModRoutingController* ModController::Routing() const
{
    return PublishedRouting(*canvas_);
}

// Only the target is resolved. The source must already carry its number, since a plain "LFO" would
// be passed on as it is.
void ModController::ConnectSource(const String& source, const String& output, const String& target, const String& input,
                                  uint32_t slot)
{
    if (auto* routing = Routing())
        routing->Connect(source, output, ResolveModuleName(target), input, slot);
}

void ModController::DisconnectSource(const String& target, const String& input, uint32_t slot)
{
    if (auto* routing = Routing())
        routing->Disconnect(ResolveModuleName(target), input, slot);
}

bool ModController::IsSourceConnected(const String& target, const String& input, uint32_t slot) const
{
    const auto* routing = Routing();
    return routing && routing->IsTargetSlotUsed(ResolveModuleName(target), input, slot);
}

uint32_t ModController::GetTargetSlotCombineOperation(const String& target, const String& input, uint32_t slot) const
{
    const auto* routing = Routing();
    if (!routing)
        return 0;
    const int32_t operation = routing->GetCombineOperation(ResolveModuleName(target), input, slot);
    // A negative answer becomes 0, so the cast cannot turn it into a huge operation number.
    return operation < 0 ? 0 : static_cast<uint32_t>(operation);
}

void ModController::LoadLFOWavetable(const String& name)
{
    const uint32_t lfo = static_cast<uint32_t>(selectedLFO_);
    if (!proxy_->SetLFOWavetable(name + String(".wavetable"), lfo)) {
        const Frame* frame = modView_ ? modView_->GetFrame() : nullptr;
        Native::ShowMessageBox(frame ? frame->GetNativeWindow() : 0, String("LFO Wavetable Load Failed"),
                               String("LFO wavetable is missing or failed to load. Please reinstall Vesk 2 to "
                                      "repair your installation."),
                               false, kWarningIcon);
    }
    SendAddToUndoStack(modView_, String("LFO %1 Type: %2").ArgInt(selectedLFO_).Arg(name));
}

void ModController::OnTempoChanged(float tempo)
{
    // Stored before the signal, so a listener that calls GetLastTempo gets the new tempo and a
    // view created later can still read it.
    lastTempo_ = tempo;
    TempoChanged(tempo);
}

} // namespace UI
