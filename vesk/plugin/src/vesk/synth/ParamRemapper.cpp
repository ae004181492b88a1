/*
 * Keeps editable assignment tables and turns incoming control values into parameter changes.
 * AddMapping resolves a key path to a controller, records it and calls Publish, which posts copies
 * of the tables through the pipe, saves them and fires the changed signal. ParamDataCommand swaps
 * those copies in, and ApplyControllerValue works from them alone, scaling through MapFloat. The
 * saved block is a start mark, then per source its text, a count and that many keys with two
 * bounds, then a stop mark. Reading replays each entry through AddMapping, with saving held back
 * during LoadFromSettings.
 */
#include "vesk/synth/ParamRemapper.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementDispatcherBoolController.h"
#include "dsp/element/ElementDispatcherEnumController.h"
#include "dsp/element/ElementDispatcherFloatController.h"
#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementDispatcherParamEnum.h"
#include "dsp/element/ElementParamAttributes.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/PersistentBoolParam.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "kvbase/util/params/PersistentFloatParam.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kPipeHoldLimitMs = 500;
constexpr const char* kRootKey = "dsp";

// These numbers must agree with the scale type property set on the parameters; Global's gain, for
// one, registers 2.
enum ScaleType : uint32_t { kLinear = 0, kLogarithmic = 1, kDecibels = 2, kCubic = 3 };

// The finite floor keeps MapFloat's differences finite: with both bounds 0 an infinite logarithm
// would give NaN.
double Log10OrFloor(double x)
{
    return std::fabs(x) < 1e-36 ? -1e35 : std::log10(x);
}

// Keeps the sign, so a cubic range may cross zero: -8 to 8 becomes -2 to 2.
double SignedCbrt(double x)
{
    return x < 0.0 ? -std::cbrt(-x) : std::cbrt(x);
}

// r is the controller's position in its range, or nullopt-like NaN when the range is empty.
float MapFloat(uint32_t scale, double r, bool emptyInput, double lo, double hi)
{
    // A negative lower bound has no logarithm and falls through to the linear case at the end.
    if (scale == kLogarithmic && lo >= 0.0) {
        // A lower bound of 0 is shifted by a tenth of the range. For 0 to 100, c is 10 and half
        // travel gives sqrt(10 * 110) - 10, about 23.2. For 20 to 20000, c is 0 and half travel
        // gives about 632.
        const double c = lo == 0.0 ? (hi - lo) / 10.0 - lo : 0.0;
        const double low = Log10OrFloor(lo + c);
        const double e = emptyInput ? low : low + r * (Log10OrFloor(hi + c) - low);
        return static_cast<float>(std::clamp(std::pow(10.0, e) - c, lo, hi));
    }
    // A fixed square-law curve: full travel gives about 6.02 dB, 0.707 gives 0 dB and 0.5 gives
    // about -6.02 dB. The bounds clip this curve and do not stretch it.
    if (scale == kDecibels) {
        // An empty input range reads as the bottom of the scale.
        const double g = emptyInput ? 0.0 : 2.0 * r * r;
        // Guards against log2(0); the clamp then lifts -400 to the lower bound.
        const double db = g < 1.0842022e-19 ? -400.0 : 6.0206 * std::log2(g);
        return static_cast<float>(std::clamp(db, lo, hi));
    }
    // Linear in the cube root, which gives finer control around zero: for -8 to 8, r = 0.75 gives
    // 1 where a linear map would give 4.
    if (scale == kCubic) {
        const double low = SignedCbrt(lo);
        const double m = emptyInput ? low : low + r * (SignedCbrt(hi) - low);
        return static_cast<float>(m * m * m);
    }
    // Also takes unknown scale numbers. Nothing is clamped here, so the result stays within the
    // bounds only while r is between 0 and 1.
    return static_cast<float>(emptyInput ? lo : lo + r * (hi - lo));
}

// A bound of another kind reads as zero or false; std::get would throw instead, on the audio
// thread.
template <typename T> T BoundAs(const ParamRemapper::Bound& bound)
{
    const T* value = std::get_if<T>(&bound);
    return value ? *value : T {};
}

void WriteBound(Util::DataStream& stream, const ParamRemapper::Bound& bound)
{
    // The lambda takes the value by copy, so V is the bare type and the bool test matches. No kind
    // is written, so the reader has to know it beforehand.
    std::visit(
        [&](auto value) {
            using V = decltype(value);
            if constexpr (std::is_same_v<V, bool>)
                stream << static_cast<unsigned char>(value ? 1 : 0);
            else
                stream << value;
        },
        bound);
}

// Reads a bound of the same kind as like.
ParamRemapper::Bound ReadBound(Util::DataStream& stream, const ParamRemapper::Bound& like)
{
    // Only the kind held by like matters; its value is ignored.
    return std::visit(
        [&](auto kind) -> ParamRemapper::Bound {
            using V = decltype(kind);
            if constexpr (std::is_same_v<V, bool>) {
                unsigned char byte = 0;
                stream >> byte;
                return byte != 0;
            } else {
                V value {};
                stream >> value;
                return value;
            }
        },
        like);
}

// The element dispatcher controller behind a persistent parameter that a key
// path answered; null for anything else.
template <typename Persistent, typename Dispatcher> Dispatcher* ControllerBehind(const std::any& value)
{
    using Param = std::remove_pointer_t<decltype(std::declval<Persistent>().GetTarget())>;
    // The pointer form of any_cast gives null on a mismatch instead of throwing. It matches the
    // exact pointer type only, hence Param is derived from what GetTarget returns.
    auto* const* param = std::any_cast<Param*>(&value);
    auto* persistent = param ? dynamic_cast<Persistent*>(*param) : nullptr;
    return persistent ? dynamic_cast<Dispatcher*>(persistent->GetTarget()) : nullptr;
}

// The kind of bound a parameter's controller takes.
ParamRemapper::Bound KindOf(const Controller::ElementDispatcherFloatController*)
{
    // The overload is chosen by pointer type and the pointer is never followed; the value just
    // carries the kind for ReadBound.
    return 0.0f;
}
ParamRemapper::Bound KindOf(const Controller::ElementDispatcherEnumController*)
{
    // Spelled out as uint32_t to select the enum alternative of the variant.
    return uint32_t {0};
}
ParamRemapper::Bound KindOf(const Controller::ElementDispatcherBoolController*)
{
    return false;
}

} // namespace

// Installs its copies on the audio side by exchange; what it takes away goes
// back to the UI side and is freed there when the command is deleted.
class ParamRemapper::ParamDataCommand : public Atomic::Command {
public:
    ParamDataCommand(ParamRemapper* remapper, std::shared_ptr<ControllerTable> controllers,
                     std::shared_ptr<MappingTable> mappings)
        : remapper_(remapper), controllers_(std::move(controllers)), mappings_(std::move(mappings))
    {
    }

    bool ExecuteHigh() KV_REALTIME override
    {
        // Both tables change in one command, so ApplyControllerValue meets a pair made by the same
        // Publish. Swapping pointers neither copies nor frees a table.
        remapper_->processingControllers_.swap(controllers_);
        remapper_->processingMappings_.swap(mappings_);
        return false;
    }

private:
    // Not owned: the remapper has to outlive every command still in the pipe.
    ParamRemapper* remapper_;
    std::shared_ptr<ControllerTable> controllers_;
    std::shared_ptr<MappingTable> mappings_;
};

std::any ParamRemapper::KeyMap::ValueForKey(const String& key)
{
    return key == String(kRootKey) ? std::any(dspSet_) : std::any();
}

std::set<String> ParamRemapper::KeyMap::AllKeys() const
{
    return {String(kRootKey)};
}

// The processing tables start out empty but never null, because ApplyControllerValue follows them
// without a check.
ParamRemapper::ParamRemapper(Controller::KeyValueCoding* dspSet, KeyNameFunction keyName, Util::ConfigFile* settings,
                             const String& valueName, Atomic::CriticalSection& processingLock)
    : Object(valueName), keyMap_(dspSet), keyName_(std::move(keyName)), settings_(settings), valueName_(valueName),
      processingLock_(processingLock), processingControllers_(std::make_shared<ControllerTable>()),
      processingMappings_(std::make_shared<MappingTable>())
{
    // Names count from 1: QUAD_INTERNAL_NAME_0 is shown as "1" and QUAD_INTERNAL_NAME_3 as "4".
    for (uint32_t n = 0; n < 4; ++n)
        names_[String("QUAD_INTERNAL_NAME_%1").ArgUInt(n)] = String::NumberUnsigned(n + 1);
    // Controller 7 is looked up as "7", so a mapping made for a controller number must use the
    // same decimal text as its source.
    for (uint32_t n = 0; n < kControllerCount; ++n)
        sourceTexts_[n] = String::NumberUnsigned(n);
    pipe_ = std::make_unique<Atomic::CommandPipe>(
        String("ParamRemapper Command Pipe"), this, Atomic::CommandPipe::kDefaultCapacity,
        checked_value<uint32_t>(kPipeHoldLimitMs), &processingLock_, nullptr, nullptr);
}

ParamRemapper::~ParamRemapper()
{
    pipe_.reset();
}

void ParamRemapper::LoadFromSettings()
{
    std::vector<uint8_t> stored;
    if (settings_) {
        settings_->GetBinary(valueName_, stored);
        // The byte order set here must match the one used for reading below and in Store.
        if (stored.empty()) {
            Util::ByteStream empty;
            empty.SetByteOrder(Util::DataStream::LittleEndian);
            empty.WriteString(String(kStartMark));
            empty.WriteString(String(kStopMark));
            stored = empty.GetBytes();
            settings_->SetBinary(valueName_, stored);
            settings_->Flush();
        }
    }
    mappings_.clear();
    assignments_.clear();
    controllers_.clear();
    {
        // The audio side may not be stopped; the snapshots are its own.
        Atomic::ScopedLock guard(processingLock_);
        processingControllers_->clear();
        processingMappings_->clear();
    }
    // Without settings the stream is empty, so no mapping comes out of it.
    Util::ByteStream stream(std::move(stored));
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    // Each AddMapping publishes. Without this flag the first of them would overwrite the stored
    // block with a partly read list.
    loading_ = true;
    ReadMappings(stream);
    loading_ = false;
}

// Tries float, enum and bool in turn; the result is empty when the key leads to none of them.
checked_value<ParamRemapper::ControllerEntry> ParamRemapper::Resolve(const String& targetKey)
{
    const std::any value = keyMap_.ResolveKeyPath(targetKey);
    if (auto* controller =
            ControllerBehind<Controller::PersistentFloatParam, Controller::ElementDispatcherFloatController>(value)) {
        // Stays linear when the parameter has no properties or no scale type among them.
        uint32_t scale = kLinear;
        if (const auto& properties = controller->GetParam()->GetInfo().properties)
            scale = properties->GetProperty<uint32_t>(String(DSP::ParamProperty::kScaleType)).ValueOr(kLinear);
        return ControllerEntry {controller, scale};
    }
    if (auto* controller =
            ControllerBehind<Controller::PersistentEnumParam, Controller::ElementDispatcherEnumController>(value))
        return ControllerEntry {controller, kLinear};
    if (auto* controller =
            ControllerBehind<Controller::PersistentBoolParam, Controller::ElementDispatcherBoolController>(value))
        return ControllerEntry {controller, kLinear};
    return {};
}

bool ParamRemapper::AddMapping(const String& source, const String& targetKey)
{
    if (targetKey.IsEmpty())
        return false;
    const auto assigned = assignments_.find(targetKey);
    // Keeps a key to one source: moving it from "7" to "10" first removes the old pair. The source
    // is copied because RemoveMapping erases the entry that holds it.
    if (assigned != assignments_.end())
        RemoveMapping(String(assigned->second), targetKey);
    assignments_[targetKey] = source;

    const checked_value<ControllerEntry> entry = Resolve(targetKey);
    if (!entry)
        return false;
    controllers_[targetKey] = *entry;
    Target target {targetKey, 0.0f, 0.0f};
    // The bounds start as the parameter's full range, in its own kind; a bool has no range to ask
    // for. ReadBlock may narrow them afterwards.
    std::visit(
        [&](auto* controller) {
            using C = std::remove_pointer_t<decltype(controller)>;
            if constexpr (std::is_same_v<C, Controller::ElementDispatcherBoolController>) {
                target.minimum = false;
                target.maximum = true;
            } else {
                const auto range = controller->GetRange();
                target.minimum = range.first;
                target.maximum = range.last;
            }
        },
        entry->controller);
    // A multimap places a new entry after those with an equal key, so the newest target of a
    // source comes last.
    mappings_.emplace(source, target);
    names_[targetKey] = KeyName(targetKey);
    Publish();
    return true;
}

void ParamRemapper::RemoveMapping(const String& source, const String& targetKey)
{
    const auto [first, last] = mappings_.equal_range(source);
    // erase returns the following entry, which keeps the loop valid while it removes.
    for (auto it = first; it != last;)
        it = it->second.key == targetKey ? mappings_.erase(it) : std::next(it);
    // The entry in controllers_ stays behind; ApplyControllerValue gets to it only by way of a
    // mapping.
    assignments_.erase(targetKey);
    Publish();
}

void ParamRemapper::ClearMappings()
{
    // Outside loading, Publish also replaces the stored block with an empty one.
    mappings_.clear();
    assignments_.clear();
    Publish();
}

checked_value<String> ParamRemapper::FindAssignedSource(const String& targetKey) const
{
    const auto found = assignments_.find(targetKey);
    if (found == assignments_.end())
        return {};
    return found->second;
}

bool ParamRemapper::ReadMappings(Util::DataStream& stream)
{
    ClearMappings();
    // Stays false when the stream throws; the entries added up to that point are kept.
    bool whole = false;
    try {
        whole = ReadBlock(stream);
    } catch (const Util::Exception::DataStreamIO&) {
    }
    // The stored ranges replace the ones AddMapping took from the parameters.
    if (!mappings_.empty())
        Publish();
    return whole;
}

bool ParamRemapper::ReadBlock(Util::DataStream& stream)
{
    String text;
    stream.ReadString(text);
    if (text != String(kStartMark))
        return false;
    while (!stream.AtEnd()) {
        String source;
        stream.ReadString(source);
        if (source == String(kStopMark))
            return true;
        int32_t count = 0;
        // With 20 bytes left, for example, a count above 5 is refused before any entry is read.
        stream >> count;
        // Every entry takes at least its key's length word.
        if (count < 0 || static_cast<uint64_t>(count) > stream.GetRemaining() / 4)
            return false;
        for (int32_t n = 0; n < count; ++n) {
            String key;
            stream.ReadString(key);
            // The stored bounds carry no kind: past a key that no longer leads to a
            // parameter nothing can be read safely. An entry cut short is not taken.
            const checked_value<ControllerEntry> entry = Resolve(key);
            if (!entry)
                return false;
            const Bound kind = std::visit([](auto* controller) { return KindOf(controller); }, entry->controller);
            // Same order as in WriteMappings. Both bounds are read before AddMapping, so a stream
            // that ends between them leaves no half-filled mapping.
            const Bound minimum = ReadBound(stream, kind);
            const Bound maximum = ReadBound(stream, kind);
            if (!AddMapping(source, key))
                return false;
            // Searches from the end, where AddMapping has just put the entry. Its success means
            // the search finds one, so the result is used without a check.
            const auto [first, last] = mappings_.equal_range(source);
            const auto made = std::find_if(std::make_reverse_iterator(last), std::make_reverse_iterator(first),
                                           [&](const auto& mapping) { return mapping.second.key == key; });
            Target& target = made->second;
            target.minimum = minimum;
            target.maximum = maximum;
        }
    }
    // The data ran out before the stop mark: what was read is kept, but the block does not count
    // as whole.
    return false;
}

void ParamRemapper::WriteMappings(Util::DataStream& stream) const
{
    stream.WriteString(String(kStartMark));
    for (auto it = mappings_.begin(); it != mappings_.end();) {
        // Groups the targets of one source: a source driving two keys is written once, with count
        // 2.
        const auto last = mappings_.upper_bound(it->first);
        stream.WriteString(it->first);
        stream << static_cast<int32_t>(std::distance(it, last));
        for (; it != last; ++it) {
            stream.WriteString(it->second.key);
            WriteBound(stream, it->second.minimum);
            WriteBound(stream, it->second.maximum);
        }
    }
    stream.WriteString(String(kStopMark));
}

void ParamRemapper::Publish()
{
    // Full copies, made on the UI side, so later edits here never touch a table the audio side is
    // reading.
    pipe_->PostToHigh(new ParamDataCommand(this, std::make_shared<ControllerTable>(controllers_),
                                           std::make_shared<MappingTable>(mappings_)));
    if (!loading_)
        Store();
    // Listeners may hear of the change before the audio side has taken the new tables.
    changed_();
}

void ParamRemapper::Store()
{
    if (!settings_)
        return;
    Util::ByteStream stream;
    // LoadFromSettings reads with the same byte order; the two must change together.
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    WriteMappings(stream);
    settings_->SetBinary(valueName_, stream.GetBytes());
    settings_->Flush();
}

void ParamRemapper::ServicePipe()
{
    pipe_->ProcessLow();
}

// The range test comes first, so a number beyond the table is never used as an index.
bool ParamRemapper::ApplyControllerValue(uint32_t controller, float inMin, float inMax, float value)
{
    return controller < kControllerCount && ApplyControllerValue(sourceTexts_[controller], inMin, inMax, value);
}

bool ParamRemapper::ApplyControllerValue(const String& source, float inMin, float inMax, float value)
{
    // Relaxed is enough, as the flag stands alone and no other data is published through it.
    if (!enabled_.load(std::memory_order_relaxed))
        return false;
    const bool emptyInput = inMax == inMin;
    // An equal minimum and maximum would divide by zero, so r stays 0 and emptyInput selects the
    // bottom instead. For 0 to 127, a value of 64 gives about 0.504.
    const double r = emptyInput ? 0.0 : (double(value) - inMin) / (double(inMax) - inMin);
    bool set = false;
    const auto [first, last] = processingMappings_->equal_range(source);
    for (auto it = first; it != last; ++it) {
        const Target& target = it->second;
        if (target.key.IsEmpty())
            continue;
        // A mapping without a controller entry is passed over and does not count as set.
        const auto found = processingControllers_->find(target.key);
        if (found == processingControllers_->end())
            continue;
        const ControllerEntry& entry = found->second;
        constexpr int32_t tag = DSP::ChangeOrigin::kTagUser;
        constexpr int32_t side = DSP::ChangeOrigin::kSideProcessing;
        if (auto* const* f = std::get_if<Controller::ElementDispatcherFloatController*>(&entry.controller)) {
            const float mapped = MapFloat(entry.scaleType, r, emptyInput, BoundAs<float>(target.minimum),
                                          BoundAs<float>(target.maximum));
            (*f)->GetParam()->SetValue(side, mapped, tag, side);
        } else if (auto* const* e = std::get_if<Controller::ElementDispatcherEnumController*>(&entry.controller)) {
            const double lo = BoundAs<uint32_t>(target.minimum);
            const double hi = BoundAs<uint32_t>(target.maximum);
            // Rounds to the nearest step: with bounds 0 to 4 and input 0 to 127, 15 gives 0, 16
            // gives 1 and 64 gives 2. The floor at 0 matters because converting a negative double
            // to unsigned is undefined.
            const double v = std::round(emptyInput ? lo : lo + r * (hi - lo));
            (*e)->GetParam()->SetValue(side, static_cast<uint32_t>(std::max(v, 0.0)), tag, side);
        } else if (auto* const* b = std::get_if<Controller::ElementDispatcherBoolController*>(&entry.controller)) {
            (*b)->GetParam()->SetValue(side, value > (inMax - inMin) * 0.5f, tag, side);
        }
        set = true;
    }
    return set;
}
