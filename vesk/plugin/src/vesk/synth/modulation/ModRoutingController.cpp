/*
 * Keeps a UI-side mirror of the modulation routings, a source and a type number per slot of each
 * module input, in step with the router that carries them out. Edits go to the router first, then
 * into the slot parameters, and the change signal fires last. Loading clears the old routings,
 * connects the stored records one by one and ends with a commit. Modules have to be registered
 * before a routing names them, because targets and source numbers are looked up by module name.
 */
#include "vesk/synth/modulation/ModRoutingController.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/DataStream.h"

namespace DSP::Vesk {

namespace {

constexpr uint32_t kSourceParamMax = ModRoutingController::kSourceCount;
constexpr uint32_t kTypeParamMax = 8;
// Has to equal the router's answer for a module it does not know, or an unknown source would be
// mirrored as a real type.
constexpr int32_t kNoSourceType = 7;

// Source numbers come in blocks: 1-5 LFOs, 6-10 envelopes, 11-18 macros, then four single sources
// from 19 to 22. The display names are filled in by the same layout, so a change here has to be
// made there too.
bool IsLFO(uint32_t s)
{
    return s >= 1 && s <= 5;
}
bool IsEnvelope(uint32_t s)
{
    return s >= 6 && s <= 10;
}
bool IsMacro(uint32_t s)
{
    return s >= 11 && s <= 18;
}
constexpr uint32_t kVelocity = 19;
constexpr uint32_t kKeyTracking = 20;
constexpr uint32_t kAftertouch = 21;
constexpr uint32_t kModWheel = 22;

void SetSlotValue(Controller::EnumParamMemory& param, uint32_t value)
{
    param.SetValueWithGrab(value);
}

String PoolModule(uint32_t pool)
{
    return String("Pool%1").ArgUInt(pool);
}

} // namespace

ModRoutingController::~ModRoutingController() = default;

const std::shared_ptr<const String>& ModRoutingController::GetSourceDisplayName(uint32_t source)
{
    // The names are built on the first call and kept, so the returned reference stays valid
    // between calls.
    static const std::array<std::shared_ptr<const String>, kSourceCount> kNames = [] {
        std::array<std::shared_ptr<const String>, kSourceCount> names;
        names[0] = std::make_shared<const String>("None");
        for (uint32_t i = 0; i < 5; ++i) {
            names[1 + i] = std::make_shared<const String>(String("LFO %1").ArgUInt(i + 1));
            names[6 + i] = std::make_shared<const String>(String("Envelope %1").ArgUInt(i + 1));
        }
        for (uint32_t i = 0; i < 8; ++i)
            names[11 + i] = std::make_shared<const String>(String("Macro %1").ArgUInt(i + 1));
        names[kVelocity] = std::make_shared<const String>("Velocity");
        names[kKeyTracking] = std::make_shared<const String>("Key Tracking");
        names[kAftertouch] = std::make_shared<const String>("After Touch");
        names[kModWheel] = std::make_shared<const String>("Mod Wheel");
        return names;
    }();
    // The source parameter's range reaches one past the last source.
    return kNames[source < kSourceCount ? source : 0];
}

// The order of the tests decides mixed pairs. Key tracking is tested before the scaling sources,
// so Velocity (19) with Key Tracking (20) adds, while Velocity with LFO 1 multiplies. Swapping c
// and d gives the same result.
int32_t ModRoutingController::ChooseCombineOperation(uint32_t c, uint32_t d)
{
    constexpr int32_t kAdd = 0, kMult = 1, kMax = 2;
    if (IsLFO(c) && IsLFO(d))
        return kAdd;
    if ((IsEnvelope(c) && IsLFO(d)) || (IsLFO(c) && IsEnvelope(d)))
        return kMult;
    if (IsEnvelope(c) && IsEnvelope(d))
        return kMax;
    if (c == kKeyTracking || d == kKeyTracking)
        return kAdd;
    const auto scaling = [](uint32_t s) { return s == kVelocity || s == kAftertouch || s == kModWheel || IsMacro(s); };
    if (scaling(c) || scaling(d))
        return kMult;
    // Reached only when at least one of the numbers is 0 or past the last source.
    return kAdd;
}

// Modules registered earlier are not passed on to a router set later, so set it before
// RegisterModule if the controller is to add them.
void ModRoutingController::SetRouter(std::shared_ptr<ModulationRouter> router)
{
    router_ = std::move(router);
}

void ModRoutingController::RegisterModule(const ModuleHandle& module, uint32_t source)
{
    if (!module)
        return;
    if (router_)
        router_->AddModule(module);
    for (const auto& [input, unused] : module->GetInputs()) {
        (void)unused;
        TargetSlots slots;
        for (SlotParams& slot : slots) {
            slot.source = std::make_shared<Controller::EnumParamMemory>(0, 0, kSourceParamMax);
            slot.type = std::make_shared<Controller::EnumParamMemory>(0, 0, kTypeParamMax);
        }
        // The key has the form Module_Input, which FindTarget and ValueForKey put together again.
        // Registering the same name twice replaces the parameter objects, so pointers from
        // ValueForKey hold only until then.
        targets_[module->GetName() + "_" + input] = std::move(slots);
    }
    sources_[module->GetName()] = source;
}

uint32_t ModRoutingController::GetSourceNumber(const String& module) const
{
    const auto it = sources_.find(module);
    return it == sources_.end() ? 0 : it->second;
}

const ModRoutingController::TargetSlots* ModRoutingController::FindTarget(const String& target,
                                                                          const String& input) const
{
    const auto it = targets_.find(target + "_" + input);
    return it == targets_.end() ? nullptr : &it->second;
}

void ModRoutingController::MirrorConnection(const String& source, const String& output, const String& target,
                                            const String& input, uint32_t slot)
{
    const TargetSlots* slots = FindTarget(target, input);
    if (!slots || slot >= kSlotCount)
        return;
    // Types are stored one higher than the router gives them, so type 0 becomes 1 and a stored 0
    // is left to mean no source. Without a router the type is stored as 0.
    const int32_t type = router_ ? router_->GetOutputType(source, output) : kNoSourceType;
    SetSlotValue(*(*slots)[slot].type, type == kNoSourceType ? 0 : uint32_t(1 + type));
    // A source the table does not know is entered with 0.
    SetSlotValue(*(*slots)[slot].source, sources_[source]);
}

// Touches only the two parameters; callers remove the routing from the router beforehand.
void ModRoutingController::ClearSlot(const String& target, const String& input, uint32_t slot)
{
    const TargetSlots* slots = FindTarget(target, input);
    if (!slots || slot >= kSlotCount)
        return;
    SetSlotValue(*(*slots)[slot].type, 0);
    SetSlotValue(*(*slots)[slot].source, 0);
}

// The values are set to 0 but the parameter objects stay, so whatever is bound to them keeps
// working.
void ModRoutingController::ClearAllSlots()
{
    for (auto& [key, slots] : targets_) {
        (void)key;
        for (SlotParams& slot : slots) {
            SetSlotValue(*slot.source, 0);
            SetSlotValue(*slot.type, 0);
        }
    }
}

void ModRoutingController::Connect(const String& source, const String& output, const String& target,
                                   const String& input, uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    if (router_) {
        // The router's Connect only adds a record, so an occupied slot is freed first. Otherwise
        // the old source would keep its edge in the graph.
        if (IsTargetSlotUsed(target, input, slot))
            router_->DisconnectInput(target, input, int32_t(slot));
        router_->ConnectAndCommit(source, output, target, input, int32_t(slot));
    }
    MirrorConnection(source, output, target, input, slot);

    // The operation held at a slot joins it to the next used slot above. Filling slot 1 between
    // used slots 0 and 2 therefore sets slot 0 for the pair (0, 1) and slot 1 for the pair (1, 2).
    // The source numbers are read back from the parameters, so the mirroring has to come first.
    if (const TargetSlots* slots = FindTarget(target, input); slots && router_) {
        const auto used = [&](uint32_t s) { return (*slots)[s].source->GetValue() != 0; };
        const auto number = [&](uint32_t s) { return (*slots)[s].source->GetValue(); };
        // The test runs before the decrement: slot 2 visits 1 and then 0, and slot 0 visits
        // nothing.
        for (uint32_t lower = slot; lower-- > 0;) {
            if (used(lower)) {
                router_->SetCombineOperation(target, input, int32_t(lower),
                                             ChooseCombineOperation(number(lower), number(slot)));
                break;
            }
        }
        for (uint32_t higher = slot + 1; higher < kSlotCount; ++higher) {
            if (used(higher)) {
                router_->SetCombineOperation(target, input, int32_t(slot),
                                             ChooseCombineOperation(number(slot), number(higher)));
                break;
            }
        }
    }
    changed_();
}

void ModRoutingController::Disconnect(const String& target, const String& input, uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    if (router_)
        router_->DisconnectInput(target, input, int32_t(slot));
    ClearSlot(target, input, slot);
    // Fires for a slot in range even if it was already empty.
    changed_();
}

void ModRoutingController::DisconnectRoutings(const String& source, const String& target, const String* input)
{
    if (!router_)
        return;
    // The router returns a copy of its records, which this loop needs because DisconnectInput
    // erases from the router's own list.
    for (const ModulationRouter::Connection& record : router_->GetConnections(source, target)) {
        if (input && record.input != *input)
            continue;
        router_->DisconnectInput(target, record.input, record.slot);
        if (record.slot >= 0)
            ClearSlot(target, record.input, uint32_t(record.slot));
    }
}

void ModRoutingController::DisconnectSource(const String& source)
{
    // One call removes the direct and the delayed routings into a destination together, so a name
    // listed twice simply finds nothing left the second time.
    if (router_)
        for (const String& destination : router_->GetDestinations(source))
            DisconnectRoutings(source, destination, nullptr);
    changed_();
}

void ModRoutingController::DisconnectSourceFromTarget(const String& source, const String& target, const String& input)
{
    DisconnectRoutings(source, target, &input);
    changed_();
}

// A slot counts as used by its mirrored source number, so a module that acts as a source needs a
// number other than 0 when it is registered.
bool ModRoutingController::IsTargetSlotUsed(const String& target, const String& input, uint32_t slot) const
{
    return GetSlotSource(target, input, slot) != 0;
}

// An unknown target, a slot out of range and an empty slot all give 0.
uint32_t ModRoutingController::GetSlotSource(const String& target, const String& input, uint32_t slot) const
{
    const TargetSlots* slots = FindTarget(target, input);
    return slots && slot < kSlotCount ? (*slots)[slot].source->GetValue() : 0;
}

std::shared_ptr<const String> ModRoutingController::GetSlotSourceName(const String& target, const String& input,
                                                                      uint32_t slot) const
{
    return GetSourceDisplayName(GetSlotSource(target, input, slot));
}

// The fallback 0 is also the code for adding.
int32_t ModRoutingController::GetCombineOperation(const String& target, const String& input, uint32_t slot) const
{
    return router_ && slot < kSlotCount ? router_->GetCombineOperation(target, input, int32_t(slot)) : 0;
}

std::vector<std::pair<String, String>> ModRoutingController::ListTargetsOfSource(const String& source) const
{
    std::vector<std::pair<String, String>> targets;
    if (!router_)
        return targets;
    for (const String& destination : router_->GetDestinations(source))
        for (const ModulationRouter::Connection& record : router_->GetConnections(source, destination))
            targets.emplace_back(destination, record.input);
    return targets;
}

// "Filter_Cutoff_Target1_ModType" splits into four parts: the first two find the target, the last
// character of "Target1" gives slot 1, and the fourth picks the parameter. A module or input name
// with an underscore of its own would give more parts and find nothing.
std::any ModRoutingController::ValueForKey(const String& key)
{
    std::vector<String> parts;
    key.Split('_', parts);
    if (parts.size() != 4)
        return {};
    const auto it = targets_.find(parts[0] + "_" + parts[1]);
    if (it == targets_.end() || parts[2].IsEmpty())
        return {};
    const checked_value<unsigned> slot = parts[2].Right(1).ToUnsigned();
    if (!slot.IsValid() || *slot >= kSlotCount)
        return {};
    const SlotParams& params = it->second[*slot];
    // std::any gives its content back only for the exact type stored, so the pointer is cast to
    // the base type that readers ask for. The parameter itself still belongs to targets_.
    if (parts[3] == "ModType")
        return static_cast<Controller::EnumParam*>(params.type.get());
    if (parts[3] == "ModSource")
        return static_cast<Controller::EnumParam*>(params.source.get());
    return {};
}

bool ModRoutingController::WriteRouting(Util::DataStream& stream) const
{
    stream << kStartMarker;
    // The end marker follows even when the router reports a failed save; the return value passes
    // that failure on.
    const bool saved = router_ ? router_->Save(stream) : true;
    stream << kEndMarker;
    return saved;
}

void ModRoutingController::WriteDefaultRouting(Util::DataStream& stream)
{
    stream << kStartMarker;
    // One record in the layout ReadRecords expects: source, output, target and input as strings,
    // then the slot as a signed 32-bit number.
    stream.WriteString(String("ENV4"));
    stream.WriteString(String("Output"));
    stream.WriteString(String("Master"));
    stream.WriteString(String("Gain"));
    stream << int32_t(2);
    stream << kEndMarker;
}

bool ModRoutingController::WritePoolRouting(Util::DataStream& stream, uint32_t pool) const
{
    const String module = PoolModule(pool);
    stream << kStartMarker;
    try {
        if (router_) {
            // GetSources names a source once however many edges it has, and GetConnections gathers
            // its direct and delayed records, so no record is written twice.
            for (const String& source : router_->GetSources(module)) {
                for (const ModulationRouter::Connection& record : router_->GetConnections(source, module)) {
                    stream.WriteString(source);
                    stream.WriteString(record.output);
                    stream.WriteString(module);
                    stream.WriteString(record.input);
                    stream << record.slot;
                }
            }
        }
    } catch (const Util::Exception::DataStreamIO&) {
        // The block ends here without its end marker.
        return false;
    }
    stream << kEndMarker;
    return true;
}

void ModRoutingController::ReadRecords(Util::DataStream& stream)
{
    while (!stream.AtEnd()) {
        // Records carry no count, so a number is read ahead. If it is not the end marker, it was
        // the start of the next record's first string, and the position is put back.
        const uint64_t position = stream.GetPosition();
        uint32_t marker = 0;
        stream >> marker;
        if (marker == kEndMarker)
            break;
        stream.SetPosition(position);
        String source, output, target, input;
        int32_t slot = 0;
        stream.ReadString(source);
        stream.ReadString(output);
        stream.ReadString(target);
        stream.ReadString(input);
        stream >> slot;
        // The slot comes from outside data and indexes three-slot tables; a source
        // the router cannot connect must not show in the slot parameters either.
        if (slot < 0 || uint32_t(slot) >= kSlotCount || !router_ ||
            router_->GetOutputType(source, output) == kNoSourceType)
            continue;
        // A slot named twice keeps the later routing, as Connect does.
        if (IsTargetSlotUsed(target, input, uint32_t(slot)))
            router_->DisconnectInput(target, input, slot);
        // Connects without a commit, since ReadBlock commits after the last record.
        router_->Connect(source, output, target, input, slot);
        MirrorConnection(source, output, target, input, uint32_t(slot));
    }
}

bool ModRoutingController::ReadBlock(Util::DataStream& stream, const String* pool)
{
    // The start marker is read before anything is cleared, so a stream that fails here leaves the
    // current routing as it was.
    try {
        uint32_t start = 0;
        stream >> start;
    } catch (const Util::Exception::DataStreamIO&) {
        return false;
    }
    if (!pool) {
        // DisconnectAll does not touch the slot parameters, so they are cleared separately.
        if (router_)
            router_->DisconnectAll();
        ClearAllSlots();
    } else if (router_) {
        // The source list is a copy too, so edges can be removed while it is walked.
        // DisconnectRoutings also clears the pool's slot parameters.
        for (const String& source : router_->GetSources(*pool))
            DisconnectRoutings(source, *pool, nullptr);
    }
    bool read = true;
    try {
        ReadRecords(stream);
    } catch (const Util::Exception::DataStreamIO&) {
        read = false;
    }
    // What was read before a failure is kept, so the audio side gets it as well.
    if (router_)
        router_->Commit();
    return read;
}

bool ModRoutingController::ReadRouting(Util::DataStream& stream)
{
    return ReadBlock(stream, nullptr);
}

bool ModRoutingController::ReadPoolRouting(Util::DataStream& stream, uint32_t pool)
{
    const String module = PoolModule(pool);
    return ReadBlock(stream, &module);
}

} // namespace DSP::Vesk
