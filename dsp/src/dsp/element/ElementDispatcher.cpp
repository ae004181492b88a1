/*
 * Collects an element's parameter registrations, then turns them into dispatch records and named
 * parameter objects in one pass. Registering fills an entry under the caller's index;
 * FinishParamRegistration builds the records, notes where each one landed, attaches the links,
 * republishes the initial values and drops the entries. From then on by-name access goes through
 * the parameter map and by-index access through the index map, both into the same dispatch table.
 * While a notifier runs, the origin of its change is on record for its side, and the by-index
 * setters pick it up.
 */
#include "dsp/element/ElementDispatcher.h"

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementDispatcherControllerSet.h"
#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementDispatcherParamEnum.h"
#include "dsp/element/ElementHost.h"

#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace DSP {

struct FloatParamRegistrationInfo {
    String name;
    float minimum;
    float maximum;
    float defaultValue;
    float* storage;
    ElementDispatcher::FloatNotifier processingNotifier;
    ElementDispatcher::FloatNotifier uiNotifier;
};

struct BoolParamRegistrationInfo {
    String name;
    bool defaultValue;
    bool* storage;
    ElementDispatcher::BoolNotifier processingNotifier;
    ElementDispatcher::BoolNotifier uiNotifier;
};

struct EnumParamRegistrationInfo {
    String name;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t defaultValue;
    const char* const* valueNames;
    uint32_t* storage;
    ElementDispatcher::EnumNotifier processingNotifier;
    ElementDispatcher::EnumNotifier uiNotifier;
};

namespace {

// Lies past the end of the table, so a lookup with it finds no record: a getter then answers T{}
// and a setter does nothing.
constexpr uint32_t kNoDispatchIndex = std::numeric_limits<uint32_t>::max();

// A skipped registration index keeps the monostate, which is how FinishParamRegistration
// recognises a gap. Attributes and queued actions sit beside the info because handles add them
// after the registration call has returned.
struct RegistrationEntry {
    std::variant<std::monostate, FloatParamRegistrationInfo, BoolParamRegistrationInfo, EnumParamRegistrationInfo> info;
    std::vector<std::function<void()>> deferredActions;
    ElementParamAttributes attributes;
};

// The origin that a side's setters pass on while a notifier or a link runs.
struct OriginRecord {
    ChangeOrigin origin;
    // While false, CurrentOrigin ignores the origin above and reports a user change from the
    // asking side.
    bool set = false;
};

// Sets a side's origin record for the length of one notification.
class OriginScope {
public:
    // The old record is copied before it is overwritten, so scopes nest: when a notifier's own set
    // triggers another notifier on the same side, the inner scope ends by putting the outer origin
    // back.
    OriginScope(OriginRecord& record, ChangeOrigin origin) : record_(record), saved_(record)
    {
        record_.origin = origin;
        record_.set = true;
    }
    ~OriginScope() { record_ = saved_; }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    OriginRecord& record_;
    OriginRecord saved_;
};

// Only the processing side gets slot 0; any other side value falls into the UI slot, so the result
// is a valid index for origins.
int SideSlot(int32_t side)
{
    return side == ChangeOrigin::kSideProcessing ? 0 : 1;
}

const ElementParamAttributes& DefaultAttributes()
{
    static const ElementParamAttributes kDefault;
    return kDefault;
}

} // namespace

// Keeps two kinds of index apart: the registration index chosen by the element and the dispatch
// index a record got in the table. With A registered at 0, a second A at 1 and B at 2, the table
// holds A at 0 and B at 1, and dispatchIndexOf becomes 0, none, 1. Parameter objects and notifiers
// point into this struct, so it must not move once they exist.
struct ElementDispatcher::ParamRegistry {
    explicit ParamRegistry(ElementDispatcher* owner) : element(owner), table(owner) {}

    RegistrationEntry* Entry(uint32_t index) { return index < entries.size() ? &entries[index] : nullptr; }
    RegistrationEntry& Register(uint32_t index, const String& name);
    // kNoDispatchIndex where no parameter was built.
    uint32_t DispatchIndexOf(uint32_t index) const
    {
        return index < dispatchIndexOf.size() ? dispatchIndexOf[index] : kNoDispatchIndex;
    }
    // Lets a set made inside a notifier keep the tag and side of the change that caused it;
    // otherwise the set counts as the user's, made on the given side.
    ChangeOrigin CurrentOrigin(int32_t side) const
    {
        const OriginRecord& record = origins[SideSlot(side)];
        return record.set ? record.origin : ChangeOrigin {ChangeOrigin::kTagUser, side};
    }
    template <typename T>
    typename DispatchInfo<T>::Notifier WrapNotifier(std::function<void(T)> notifier, int32_t side);
    std::optional<uint32_t> Build(const FloatParamRegistrationInfo& info, const ElementParamAttributes& attributes);
    std::optional<uint32_t> Build(const BoolParamRegistrationInfo& info, const ElementParamAttributes& attributes);
    std::optional<uint32_t> Build(const EnumParamRegistrationInfo& info, const ElementParamAttributes& attributes);
    template <typename T>
    std::optional<uint32_t> AddRecord(const String& name, value_range<T> range, T defaultValue, T* storage,
                                      const std::function<void(T)>& processingNotifier,
                                      const std::function<void(T)>& uiNotifier);
    void Diagnose(const String& text) { diagnostics.push_back(text); }

    ElementDispatcher* element;
    // Destroyed last, after the parameters it serves.
    std::unique_ptr<Controller::ControllerSet> controllerSet;
    bool creating = false;
    ElementParamMap map;
    DispatchTable table;
    std::vector<RegistrationEntry> entries;
    std::map<String, uint32_t> nameIndex;
    bool finished = false;
    OriginRecord origins[2]; // [0] processing side, [1] UI side
    // Registration index to dispatch index, fixed at finish. A failed registration
    // shifts the dispatch indexes of the parameters after it, so by-index access
    // must go through this map to reach the parameter that was registered there.
    std::vector<uint32_t> dispatchIndexOf;
    std::vector<String> diagnostics;
    // What ParamHandle::GetInfo answers once the entries are gone.
    ElementParamAttributes lateAttributes;
};

// Registration may come in any order and leave gaps: index 3 first gives entries 0 to 3, three of
// them empty. Growing can move the entries, so the returned reference is good only until the next
// registration.
RegistrationEntry& ElementDispatcher::ParamRegistry::Register(uint32_t index, const String& name)
{
    if (index >= entries.size())
        entries.resize(size_t(index) + 1);
    nameIndex[name] = index;
    return entries[index];
}

template <typename T>
typename DispatchInfo<T>::Notifier ElementDispatcher::ParamRegistry::WrapNotifier(std::function<void(T)> notifier,
                                                                                  int32_t side)
{
    // An absent notifier stays empty instead of becoming a wrapper that would call an empty
    // function and throw.
    if (!notifier)
        return {};
    // Each side has its own record because UI and processing notifiers can run on different
    // threads at the same time.
    OriginRecord* record = &origins[SideSlot(side)];
    return [record, notifier = std::move(notifier)](T value, int32_t tag, int32_t originSide) {
        // Whatever the element sets from inside its notifier carries this change's origin.
        OriginScope scope(*record, ChangeOrigin {tag, originSide});
        notifier(value);
    };
}

// Creates the record behind one parameter. A name already in the map answers no value before table
// or storage is touched, so the first parameter in index order wins the name.
template <typename T>
std::optional<uint32_t> ElementDispatcher::ParamRegistry::AddRecord(const String& name, value_range<T> range,
                                                                    T defaultValue, T* storage,
                                                                    const std::function<void(T)>& processingNotifier,
                                                                    const std::function<void(T)>& uiNotifier)
{
    if (map.contains(name)) {
        Diagnose(String("Parameter \"%1\" has already been registered").Arg(name));
        return std::nullopt;
    }
    *storage = defaultValue;
    // The default must be in the storage by now, since the record takes its UI copy from there.
    const uint32_t index = table.AddRecord<T>(storage, range,
                                              WrapNotifier<T>(processingNotifier, ChangeOrigin::kSideProcessing),
                                              WrapNotifier<T>(uiNotifier, ChangeOrigin::kSideUI));
    ElementHost* host = element->GetElementHost();
    ElementDispatcher* owner = element;
    // The host learns which parameter changed, not its new value. The name is captured by copy
    // because the entry it comes from is cleared at finish.
    table.SetHostNotifier<T>(index, [host, owner, name](T) {
        if (host)
            host->PerformEdit(owner, name);
    });
    return index;
}

// The record comes first because the parameter object needs its dispatch index. A duplicate name
// adds neither, and the earlier parameter stays in the map.
std::optional<uint32_t> ElementDispatcher::ParamRegistry::Build(const FloatParamRegistrationInfo& info,
                                                                const ElementParamAttributes& attributes)
{
    const value_range<float> range {info.minimum, info.maximum};
    const std::optional<uint32_t> index = AddRecord<float>(info.name, range, info.defaultValue, info.storage,
                                                           info.processingNotifier, info.uiNotifier);
    if (index) {
        auto param = std::make_shared<ElementDispatcherParam<float>>(info.name, element, &table, *index, range,
                                                                     info.defaultValue, attributes);
        map.emplace(info.name, ElementParam<float>(std::move(param)));
    }
    return index;
}

std::optional<uint32_t> ElementDispatcher::ParamRegistry::Build(const BoolParamRegistrationInfo& info,
                                                                const ElementParamAttributes& attributes)
{
    const value_range<bool> range {false, true};
    const std::optional<uint32_t> index = AddRecord<bool>(info.name, range, info.defaultValue, info.storage,
                                                          info.processingNotifier, info.uiNotifier);
    if (index) {
        auto param = std::make_shared<ElementDispatcherParam<bool>>(info.name, element, &table, *index, range,
                                                                    info.defaultValue, attributes);
        map.emplace(info.name, ElementParam<bool>(std::move(param)));
    }
    return index;
}

std::optional<uint32_t> ElementDispatcher::ParamRegistry::Build(const EnumParamRegistrationInfo& info,
                                                                const ElementParamAttributes& attributes)
{
    const value_range<unsigned> range {info.minimum, info.maximum};
    const std::optional<uint32_t> index = AddRecord<unsigned>(info.name, range, info.defaultValue, info.storage,
                                                              info.processingNotifier, info.uiNotifier);
    if (index) {
        auto param = std::make_shared<ElementDispatcherParamEnum>(info.name, element, &table, *index, range,
                                                                  info.defaultValue, attributes, info.valueNames);
        map.emplace(info.name, ElementParamEnum(std::move(param)));
    }
    return index;
}

// ParamHandle

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::StoreInConfig()
{
    GetInfo().persistence = ElementParamAttributes::kStoredInConfig;
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::MakeTransient()
{
    GetInfo().persistence = ElementParamAttributes::kTransient;
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::SetInfoFlag()
{
    GetInfo().infoFlag = true;
    return *this;
}

ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::SetHostKind(int32_t kind)
{
    GetInfo().hostKind = kind;
    return *this;
}

// Finds the entry by index on every call, since the entries may have moved. Once finish has
// cleared them, the caller gets a scratch record that is reset to defaults each time, so writes to
// it reach no parameter.
ElementParamAttributes& ElementDispatcher::ParamHandle::GetInfo()
{
    ParamRegistry& registry = *element_->registry_;
    if (RegistrationEntry* entry = registry.Entry(index_))
        return entry->attributes;
    registry.lateAttributes = ElementParamAttributes();
    return registry.lateAttributes;
}

// Makes the target parameter follow this one, stretching the source range linearly onto the target
// range. Only a float registration whose entry still exists can be a source; otherwise the call
// does nothing.
ElementDispatcher::ParamHandle& ElementDispatcher::ParamHandle::LinkTo(ElementDispatcher* target, uint32_t targetIndex,
                                                                       float targetMinimum, float targetMaximum)
{
    RegistrationEntry* entry = element_->registry_->Entry(index_);
    const auto* info = entry ? std::get_if<FloatParamRegistrationInfo>(&entry->info) : nullptr;
    if (!info)
        return *this;
    ElementDispatcher* source = element_;
    const uint32_t sourceIndex = index_;
    const float sourceMinimum = info->minimum;
    const float sourceMaximum = info->maximum;
    // Queued because the source has no dispatch index until it is built. The target is looked up
    // only when a value is passed on, so it may be built later than the source.
    entry->deferredActions.push_back([=] {
        ParamRegistry& registry = *source->registry_;
        registry.table.AddListener(
            registry.DispatchIndexOf(sourceIndex),
            [=, &registry](int32_t side, float value, int32_t tag, int32_t originSide) {
                // A change is passed on only on the side where it began. One made in the UI
                // reaches the processing side with its UI origin and stops here, so the target is
                // not set a second time.
                if (originSide != side)
                    return;
                OriginScope scope(registry.origins[SideSlot(side)], ChangeOrigin {tag, originSide});
                // A source range of 0 to 10 and a target range of 100 to 200 turn 2.5 into 100 +
                // 0.25 * 100 = 125. With a target range of 1 to 0 the link runs backwards and 2.5
                // gives 0.75. A source range of zero width would divide by zero, so it yields the
                // target minimum.
                const float mapped = sourceMinimum == sourceMaximum
                                         ? targetMinimum
                                         : targetMinimum + (value - sourceMinimum) / (sourceMaximum - sourceMinimum) *
                                                               (targetMaximum - targetMinimum);
                if (target)
                    target->SetFloatParamValue(side, targetIndex, mapped);
            });
    });
    return *this;
}

// ElementDispatcher

ElementDispatcher::ElementDispatcher(ElementHost* host, const String& name, float sampleRate, uint32_t channelFormat,
                                     uint32_t extraInputBuses, uint32_t extraOutputBuses, uint32_t portCount)
    : ElementImpl(host, name, sampleRate, channelFormat, extraInputBuses, extraOutputBuses, portCount),
      registry_(std::make_unique<ParamRegistry>(this))
{
}

ElementDispatcher::~ElementDispatcher()
{
    registry_.reset();
}

// Sets the storage to the default at once, so the element can use it before registration is
// finished. The finish writes the default again through the same pointer, which must stay valid
// until then, and which loses a value put there in between.
ElementDispatcher::ParamHandle ElementDispatcher::RegisterFloatParam(uint32_t index, const String& name,
                                                                     value_range<float> range, float defaultValue,
                                                                     float* storage, FloatNotifier processingNotifier,
                                                                     FloatNotifier uiNotifier)
{
    *storage = defaultValue;
    registry_->Register(index, name).info = FloatParamRegistrationInfo {
        name, range.first, range.last, defaultValue, storage, std::move(processingNotifier), std::move(uiNotifier)};
    return ParamHandle(this, index);
}

ElementDispatcher::ParamHandle ElementDispatcher::AddFloatParam(uint32_t index, const String& name,
                                                                value_range<float> range, float defaultValue,
                                                                float* storage, FloatNotifier processingNotifier)
{
    return RegisterFloatParam(index, name, range, defaultValue, storage, std::move(processingNotifier), {});
}

ElementDispatcher::ParamHandle ElementDispatcher::RegisterBoolParam(uint32_t index, const String& name,
                                                                    bool defaultValue, bool* storage,
                                                                    BoolNotifier processingNotifier,
                                                                    BoolNotifier uiNotifier)
{
    *storage = defaultValue;
    registry_->Register(index, name).info = BoolParamRegistrationInfo {
        name, defaultValue, storage, std::move(processingNotifier), std::move(uiNotifier)};
    return ParamHandle(this, index);
}

ElementDispatcher::ParamHandle ElementDispatcher::AddBoolParam(uint32_t index, const String& name, bool defaultValue,
                                                               bool* storage, BoolNotifier processingNotifier)
{
    return RegisterBoolParam(index, name, defaultValue, storage, std::move(processingNotifier), {});
}

ElementDispatcher::ParamHandle ElementDispatcher::RegisterEnumParam(uint32_t index, const String& name,
                                                                    value_range<uint32_t> range, uint32_t defaultValue,
                                                                    const char* const* valueNames, uint32_t* storage,
                                                                    EnumNotifier processingNotifier,
                                                                    EnumNotifier uiNotifier)
{
    *storage = defaultValue;
    registry_->Register(index, name).info = EnumParamRegistrationInfo {name,
                                                                       range.first,
                                                                       range.last,
                                                                       defaultValue,
                                                                       valueNames,
                                                                       storage,
                                                                       std::move(processingNotifier),
                                                                       std::move(uiNotifier)};
    return ParamHandle(this, index);
}

ElementDispatcher::ParamHandle ElementDispatcher::AddEnumParam(uint32_t index, const String& name,
                                                               value_range<uint32_t> range, uint32_t defaultValue,
                                                               const char* const* valueNames, uint32_t* storage,
                                                               EnumNotifier processingNotifier)
{
    return RegisterEnumParam(index, name, range, defaultValue, valueNames, storage, std::move(processingNotifier), {});
}

// Builds the parameters in index order, whatever order they were registered in; call it after the
// last registration, as a second call does nothing. A gap or a duplicate name leaves a diagnostic
// and no dispatch index, and the other parameters are still built.
void ElementDispatcher::FinishParamRegistration()
{
    ParamRegistry& registry = *registry_;
    if (registry.finished)
        return;
    // Set before the work starts, so a nested call from a notifier during the republish returns at
    // once.
    registry.finished = true;

    registry.dispatchIndexOf.assign(registry.entries.size(), kNoDispatchIndex);
    for (uint32_t index = 0; index < registry.entries.size(); ++index) {
        RegistrationEntry& entry = registry.entries[index];
        if (std::holds_alternative<std::monostate>(entry.info)) {
            registry.Diagnose(String("Parameter index %1 has not been registered").ArgUInt(index));
            continue;
        }
        const std::optional<uint32_t> dispatchIndex = std::visit(
            [&](const auto& info) -> std::optional<uint32_t> {
                if constexpr (std::is_same_v<std::decay_t<decltype(info)>, std::monostate>)
                    return std::nullopt;
                else
                    return registry.Build(info, entry.attributes);
            },
            entry.info);
        if (!dispatchIndex) {
            registry.Diagnose(String("Parameter registration for parameter index %1 failed. Was there already a "
                                     "parameter with the same ID?")
                                  .ArgUInt(index));
            continue;
        }
        // Only a note: the parameter still works under its registration index. After a gap at
        // index 1, index 2 gets dispatch index 1 and is reported here.
        if (*dispatchIndex != index)
            registry.Diagnose(String("Parameter registration for parameter index %1 returned in the wrong index: %2")
                                  .ArgUInt(index)
                                  .ArgUInt(*dispatchIndex));
        // With the index map the deferred actions reach the right record even after a gap.
        registry.dispatchIndexOf[index] = *dispatchIndex;
        for (const std::function<void()>& action : entry.deferredActions)
            action();
    }

    {
        // UpdateEnd closes this bracket even when a notifier throws during the republish.
        BeginUpdate();
        struct UpdateEnd {
            ElementDispatcher* element;
            ~UpdateEnd() { element->EndUpdate(); }
        } updateEnd {this};
        // Every element derives its working state from the initial values.
        registry.table.RepublishAll();
    }

    // Notifiers run by the republish may have set child parameters; polling lets the children pick
    // these up before this method returns.
    for (ElementImpl* child : GetChildren())
        child->PollParameterChanges();

    // Frees the notifiers, names and actions of the registration. By-index access needs only
    // dispatchIndexOf from here on, and by-name access only the map.
    registry.entries.clear();
    registry.entries.shrink_to_fit();
}

// Polls the children first, then this element's own records. The hook is told whether one of its
// own records changed, leaving the children out, and is called even when none did, ahead of
// NotifyAll.
void ElementDispatcher::PollParameterChanges()
{
    for (ElementImpl* child : GetChildren())
        child->PollParameterChanges();
    DispatchTable& table = registry_->table;
    const bool changed = table.PollAll();
    // NotifyAll belongs to the poll just made, so it runs even when the hook throws; the exception
    // then goes on to the caller.
    try {
        OnParametersPolled(changed ? 1 : 0);
    } catch (...) {
        table.NotifyAll();
        throw;
    }
    table.NotifyAll();
}

uint32_t ElementDispatcher::GetParamCount()
{
    return static_cast<uint32_t>(registry_->map.size());
}

// A name that is not in the map answers a float 0 whatever kind the caller expects, so std::get
// for another kind would throw on it.
ElementParamValue ElementDispatcher::GetParamValue(int32_t side, const String& name)
{
    const auto it = registry_->map.find(name);
    if (it == registry_->map.end())
        return 0.0f;
    return std::visit([side](const auto& param) -> ElementParamValue { return param.GetValue(side); }, it->second);
}

// Counts as a user change from the given side even inside a notifier, where the by-index setters
// would pass on the running origin. An unknown name is ignored.
void ElementDispatcher::SetParamValue(int32_t side, const String& name, const ElementParamValue& value)
{
    const auto it = registry_->map.find(name);
    if (it == registry_->map.end())
        return;
    // The variant kinds of a value and of a map entry come in the same order.
    if (it->second.index() != value.index())
        return;
    // The kinds match here, so the std::get calls cannot throw. A value of another kind was
    // dropped above, not converted: a bool sent to a float parameter changes nothing.
    if (const auto* param = std::get_if<ElementParam<float>>(&it->second))
        param->SetValue(side, std::get<float>(value), ChangeOrigin::kTagUser, side);
    else if (const auto* param = std::get_if<ElementParam<bool>>(&it->second))
        param->SetValue(side, std::get<bool>(value), ChangeOrigin::kTagUser, side);
    else if (const auto* param = std::get_if<ElementParamEnum>(&it->second))
        param->SetValue(side, std::get<uint32_t>(value), ChangeOrigin::kTagUser, side);
}

const ElementParamMap& ElementDispatcher::GetParamMap()
{
    return registry_->map;
}

const ElementParamMap& ElementDispatcher::GetParamMap() const
{
    return registry_->map;
}

// Reads the registration entries before finish and the parameter objects afterwards. A reference
// from the first stage is good only until the next registration or the finish, which may move or
// clear the entries.
const ElementParamAttributes& ElementDispatcher::GetParamInfo(const String& name)
{
    ParamRegistry& registry = *registry_;
    if (!registry.finished) {
        const auto it = registry.nameIndex.find(name);
        if (it == registry.nameIndex.end() || it->second >= registry.entries.size())
            return DefaultAttributes();
        return registry.entries[it->second].attributes;
    }
    const auto it = registry.map.find(name);
    if (it == registry.map.end())
        return DefaultAttributes();
    if (const auto* param = std::get_if<ElementParam<float>>(&it->second)) {
        // The map holds the general parameter type, so the cast checks that this dispatcher's own
        // implementation is behind it; if not, the defaults are answered.
        if (auto* impl = dynamic_cast<ElementDispatcherParam<float>*>(param->GetImpl()))
            return impl->GetInfo();
    } else if (const auto* param = std::get_if<ElementParam<bool>>(&it->second)) {
        if (auto* impl = dynamic_cast<ElementDispatcherParam<bool>*>(param->GetImpl()))
            return impl->GetInfo();
    } else if (const auto* param = std::get_if<ElementParamEnum>(&it->second)) {
        if (auto* impl = dynamic_cast<ElementDispatcherParamEnum*>(param->GetImpl()))
            return impl->GetInfo();
    }
    return DefaultAttributes();
}

Controller::ControllerSet* ElementDispatcher::GetControllerSet()
{
    ParamRegistry& registry = *registry_;
    // The set is stored only after its constructor returns, so without this check a nested call
    // would find none and start another without end.
    if (registry.creating)
        throw std::logic_error("Calling ElementDispatcher::GetControllerSet() recursively. Make sure your custom "
                               "controller set's constructor does not call through to GetControllerSet()!");
    if (!registry.controllerSet) {
        registry.creating = true;
        // Clears the flag even when creation throws, so a later call can try again instead of
        // being taken for a recursion.
        struct CreatingEnd {
            bool& creating;
            ~CreatingEnd() { creating = false; }
        } creatingEnd {registry.creating};
        registry.controllerSet = CreateControllerSet();
    }
    return registry.controllerSet.get();
}

std::unique_ptr<Controller::ControllerSet> ElementDispatcher::CreateControllerSet()
{
    return std::make_unique<Controller::ElementDispatcherControllerSet>(this);
}

// Takes a registration index, as the other by-index accessors do. It answers 0 before finish, for
// a gap or failed registration, and for a parameter of another type.
float ElementDispatcher::GetFloatParamValue(int32_t side, uint32_t index) const
{
    return registry_->table.GetValue<float>(side, registry_->DispatchIndexOf(index));
}

bool ElementDispatcher::GetBoolParamValue(int32_t side, uint32_t index) const
{
    return registry_->table.GetValue<bool>(side, registry_->DispatchIndexOf(index));
}

uint32_t ElementDispatcher::GetEnumParamValue(int32_t side, uint32_t index) const
{
    return registry_->table.GetValue<unsigned>(side, registry_->DispatchIndexOf(index));
}

// Inside a notifier of the same side the set carries that notifier's origin, so a follow-up change
// is not mistaken for a new user change. Before finish there is no record to reach and the value
// is dropped.
void ElementDispatcher::SetFloatParamValue(int32_t side, uint32_t index, float value)
{
    const ChangeOrigin origin = registry_->CurrentOrigin(side);
    registry_->table.SetValue<float>(side, registry_->DispatchIndexOf(index), value, origin.tag, origin.side);
}

void ElementDispatcher::SetBoolParamValue(int32_t side, uint32_t index, bool value)
{
    const ChangeOrigin origin = registry_->CurrentOrigin(side);
    registry_->table.SetValue<bool>(side, registry_->DispatchIndexOf(index), value, origin.tag, origin.side);
}

void ElementDispatcher::SetEnumParamValue(int32_t side, uint32_t index, uint32_t value)
{
    const ChangeOrigin origin = registry_->CurrentOrigin(side);
    registry_->table.SetValue<unsigned>(side, registry_->DispatchIndexOf(index), value, origin.tag, origin.side);
}

// Null for an unknown name, a parameter of another kind or one with a different implementation
// class, and for every name before finish.
ElementDispatcherParam<float>* ElementDispatcher::FindFloatParamImpl(const String& name) const
{
    const auto it = registry_->map.find(name);
    if (it == registry_->map.end())
        return nullptr;
    const auto* param = std::get_if<ElementParam<float>>(&it->second);
    return param ? dynamic_cast<ElementDispatcherParam<float>*>(param->GetImpl()) : nullptr;
}

ElementDispatcherParam<bool>* ElementDispatcher::FindBoolParamImpl(const String& name) const
{
    const auto it = registry_->map.find(name);
    if (it == registry_->map.end())
        return nullptr;
    const auto* param = std::get_if<ElementParam<bool>>(&it->second);
    return param ? dynamic_cast<ElementDispatcherParam<bool>*>(param->GetImpl()) : nullptr;
}

ElementDispatcherParamEnum* ElementDispatcher::FindEnumParamImpl(const String& name) const
{
    const auto it = registry_->map.find(name);
    if (it == registry_->map.end())
        return nullptr;
    const auto* param = std::get_if<ElementParamEnum>(&it->second);
    return param ? dynamic_cast<ElementDispatcherParamEnum*>(param->GetImpl()) : nullptr;
}

// The table takes dispatch indexes, which differ from registration indexes after a gap or a
// duplicate.
DispatchTable& ElementDispatcher::GetDispatchTable()
{
    return registry_->table;
}

// Filled by FinishParamRegistration. A duplicate name leaves two texts of its own, one with the
// name and one with the index.
const std::vector<String>& ElementDispatcher::GetRegistrationDiagnostics() const
{
    return registry_->diagnostics;
}

} // namespace DSP
