#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <set>
#include <variant>
#include <vector>

namespace Controller {
class PersistentBoolParam;
class PersistentEnumParam;
class PersistentFloatParam;
class SyncedHzFloatController;
} // namespace Controller

namespace DSP::Vesk {
class ModRoutingController;
class VeskElement;
class VeskElementProxy;
} // namespace DSP::Vesk

namespace UI {

class Canvas;
class Window;

// What the modulation knobs and slider groups of the LFO and envelope views implement: which
// LFO or envelope they now serve.
class ModSourceIndexTarget {
public:
    virtual void SetModSourceIndex(int32_t index) = 0;

protected:
    ~ModSourceIndexTarget() = default;
};

// Proxies under keys, each of one kind, re-targeted in place so that whoever bound to one
// keeps the same object.
class ModParamGroup {
public:
    using Float = std::shared_ptr<Controller::PersistentFloatParam>;
    using Bool = std::shared_ptr<Controller::PersistentBoolParam>;
    using Enum = std::shared_ptr<Controller::PersistentEnumParam>;
    using Entry = std::variant<Float, Bool, Enum>;

    ModParamGroup();
    ~ModParamGroup();

    void Add(const String& key, Entry entry) { entries_.emplace(key, std::move(entry)); }
    Controller::PersistentFloatParam* GetFloat(const String& key) const;
    Controller::PersistentBoolParam* GetBool(const String& key) const;
    Controller::PersistentEnumParam* GetEnum(const String& key) const;
    const std::map<String, Entry>& GetEntries() const { return entries_; }

private:
    std::map<String, Entry> entries_;
};

// Behind the modulation panel, published as "Mod": proxies of the selected LFO's and
// envelope's parameters and routing slots that stay the same objects across selections,
// routing requests with "LFO" and "ENV" turned into the selected ones, and the selected LFO's
// wavetable. Without a published "routing" the routing requests do nothing and answer false
// or 0. UI thread.
class ModController : public Object, public Controller::KeyValueCoding {
public:
    enum class Group { LFO, Envelope, LFORouting, EnvelopeRouting, FilterRouting };

    ModController(DSP::Vesk::VeskElement* element, DSP::Vesk::VeskElementProxy* proxy, Canvas* canvas, Window* modView);
    ~ModController() override;

    // Once the modulation view's children exist.
    void Initialize();

    std::any ValueForKey(const String& key) override;
    // The LFO group's keys, with their prefix.
    std::set<String> AllKeys() const override;
    const ModParamGroup& GetGroup(Group group) const;

    String ResolveModuleName(const String& module) const;
    void ConnectSource(const String& source, const String& output, const String& target, const String& input,
                       uint32_t slot);
    void DisconnectSource(const String& target, const String& input, uint32_t slot);
    bool IsSourceConnected(const String& target, const String& input, uint32_t slot) const;
    uint32_t GetTargetSlotCombineOperation(const String& target, const String& input, uint32_t slot) const;

    // Loads "<name>.wavetable" into the selected LFO; a failure shows a message box. Either
    // way one undo step is requested.
    void LoadLFOWavetable(const String& name);
    void OnTempoChanged(float tempo);

    DSP::Vesk::VeskElement* GetElement() const { return element_; }
    int32_t GetSelectedLFO() const { return selectedLFO_; }
    int32_t GetSelectedEnvelope() const { return selectedEnvelope_; }
    checked_value<float> GetLastTempo() const { return lastTempo_; }

    boost::signals2::signal<void(checked_value<String>)> MissingWavetableChanged;
    boost::signals2::signal<void(String)> WavetableNameChanged;
    boost::signals2::signal<void(int32_t)> SelectedLFOChanged;
    boost::signals2::signal<void(int32_t)> SelectedEnvelopeChanged;
    boost::signals2::signal<void(bool)> LFOSyncChanged;
    boost::signals2::signal<void(float)> TempoChanged;
    boost::signals2::signal<void()> ShowLFOView;
    boost::signals2::signal<void()> ShowEnvelopeView;

private:
    enum class Kind { Float, Bool, Enum };
    // The group key of a template, empty when its prefix is not the group's.
    static String GroupKey(const String& base, Group group);
    void AddParam(const String& base, Group group, Kind kind);
    // The base's slot entries: amounts and combine operations, and the routing proxies.
    void AddTargets(const String& base, Group group);
    void RetargetLFO();
    void RetargetEnvelope();
    void Retarget(ModParamGroup& params, ModParamGroup& routing, const String& prefix, bool lfo);
    void OnLFOSelected(unsigned value);
    void OnEnvelopeSelected(unsigned value);
    void UpdateViewIndexes();
    void UpdateWavetable(uint32_t lfo);
    DSP::Vesk::ModRoutingController* Routing() const;
    ModParamGroup& GroupOf(Group group);

    int32_t selectedLFO_ = 0;
    int32_t selectedEnvelope_ = 0;
    // Before the groups: their proxies let go of the rates first.
    std::vector<std::shared_ptr<Controller::SyncedHzFloatController>> rates_;
    ModParamGroup lfo_;
    ModParamGroup envelope_;
    ModParamGroup lfoRouting_;
    ModParamGroup envelopeRouting_;
    ModParamGroup filterRouting_;
    Canvas* canvas_;
    DSP::Vesk::VeskElement* element_;
    DSP::Vesk::VeskElementProxy* proxy_;
    Window* modView_;
    checked_value<float> lastTempo_;
};

} // namespace UI
