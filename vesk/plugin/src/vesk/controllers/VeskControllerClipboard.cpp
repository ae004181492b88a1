// The pool clipboard: a pool's parameters, routing, sample, selection and display ranges
// copied between pools of any instance through four private clipboard formats.
#include "vesk/controllers/VeskController.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementParamEnum.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/Exception.h"
#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/io/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace UI {

namespace {

// Both tables are indexed by the kind constants below, so their entries have to keep the same
// order as those constants; one kind picks the name and the tag together when a format is
// registered.
constexpr const char* kFormatNames[] = {"Tolvane Vesk Selection", "Tolvane Vesk Sample", "Tolvane Vesk Params",
                                        "Tolvane Vesk All"};
constexpr uint32_t kFormatTags[] = {Util::Clipboard::FourCharTag("KvSl"), Util::Clipboard::FourCharTag("KvSm"),
                                    Util::Clipboard::FourCharTag("KvPr"), Util::Clipboard::FourCharTag("KvAl")};
constexpr int32_t kSelection = 0;
constexpr int32_t kSample = 1;
constexpr int32_t kParams = 2;
constexpr int32_t kAll = 3;

// The block's parameters and the parameter modes of the formats.
uint32_t ParamMode(int32_t kind)
{
    // A selection copy carries mode 1, a full copy mode 2 and a parameter copy mode 0. The sample
    // kind also maps to 0, but copy and paste skip the parameter block for it.
    return kind == kSelection ? 1 : kind == kAll ? 2 : 0;
}

// One copied parameter: its id, kind and what a pasted value must keep to.
struct PoolParam {
    enum class Kind { Float, Bool, Enum };
    String name;
    Kind kind;
    value_range<float> range;
    // One past the highest enumeration value. It matters for Kind::Enum alone, as range does for
    // Kind::Float.
    uint32_t count = 0;
};

// A missing property set or a property that cannot be fetched becomes nullopt, so callers can
// compare the result directly with a number.
std::optional<uint32_t> UIntAttribute(const DSP::ElementParamAttributes& info, const char* name)
{
    if (!info.properties)
        return std::nullopt;
    const checked_value<uint32_t> value = info.properties->GetProperty<uint32_t>(String(name));
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

// The pool's parameters a block of the mode holds, in ascending id order.
struct CopiedParams : DSP::Element::ParamVisitor {
    CopiedParams(uint32_t p, uint32_t m) : pool(p), mode(m) {}
    bool Copied(const DSP::ElementParamAttributes& info) const
    {
        // A parameter without a pool index yields nullopt, which never equals a filled optional,
        // so it drops out here.
        if (UIntAttribute(info, "Pool Index") != std::optional<uint32_t>(pool))
            return false;
        const std::optional<uint32_t> group = UIntAttribute(info, "Pool Copyable");
        // Group 1 goes into modes 0 and 2, group 2 into modes 1 and 2. A group 2 parameter is thus
        // absent from a parameter copy but present in a selection copy; one with another group, or
        // with none, is not copied.
        return (group == 1u && (mode == 0 || mode == 2)) || (group == 2u && (mode == 1 || mode == 2));
    }
    void VisitFloat(const String& name, const DSP::ElementParam<float>& param) override
    {
        if (Copied(param.GetInfo()))
            list.push_back({name, PoolParam::Kind::Float, param.GetRange()});
    }
    void VisitBool(const String& name, const DSP::ElementParam<bool>& param) override
    {
        if (Copied(param.GetInfo()))
            list.push_back({name, PoolParam::Kind::Bool, {}});
    }
    void VisitEnum(const String& name, const DSP::ElementParamEnum& param) override
    {
        if (Copied(param.GetInfo())) {
            const value_range<unsigned> range = param.GetRange();
            // A range ending at 3 gives a count of 4, so values 0 to 3 pass the check when pasted.
            // An empty range gives 0, and then no value passes.
            list.push_back({name, PoolParam::Kind::Enum, {}, range.IsEmpty() ? 0u : range.last + 1});
        }
    }
    // The block holds neither names nor a count, so writer and reader must walk the parameters in
    // the same sequence; sorting makes that independent of the visiting order. The list is moved
    // out, so an instance serves for one call.
    std::vector<PoolParam> Sorted(DSP::Vesk::VeskElement& element)
    {
        DSP::Element::VisitParams(element, *this);
        std::sort(list.begin(), list.end(), [](const PoolParam& a, const PoolParam& b) { return a.name < b.name; });
        return std::move(list);
    }
    uint32_t pool;
    uint32_t mode;
    std::vector<PoolParam> list;
};

[[noreturn]] void Malformed(const char* what)
{
    KV_THROW(Util::Exception::DataStreamIO(String(what)));
}

// A float from outside: finite, kept to the range.
float ReadFinite(Util::DataStream& stream, const value_range<float>& range)
{
    float value = 0.0f;
    stream >> value;
    // This has to come before the clamp: NaN compares false with both bounds, so std::clamp would
    // hand it back unchanged.
    if (!std::isfinite(value))
        Malformed("Not a number");
    // An empty range means no limits. Otherwise an outlying value is pulled in rather than
    // refused: with a range of 0 to 1, 1.5 becomes 1.
    return range.IsEmpty() ? value : std::clamp(value, range.first, range.last);
}

// The bytes from start to the stream's position.
std::vector<uint8_t> Span(const Util::ByteStream& stream, uint64_t start)
{
    const auto& bytes = stream.GetBytes();
    // The position itself is excluded: a start of 40 and a position of 100 give the 60 bytes 40 to
    // 99.
    return {bytes.begin() + static_cast<std::ptrdiff_t>(start),
            bytes.begin() + static_cast<std::ptrdiff_t>(stream.GetPosition())};
}

// A paste read whole before anything is applied.
struct StagedPaste {
    std::vector<std::pair<String, DSP::ElementParamValue>> params;
    // Routing and pool stay in serialized form, to be parsed by their own readers when the paste
    // is applied.
    std::vector<uint8_t> routing;
    std::vector<uint8_t> pool;
    // Filled for sample and selection pastes alone; while it is empty, the paste makes no separate
    // root note change.
    checked_value<float> rootNote;
};

// Reads what WriteParamsToStream wrote: the bare values in sorted order, then the routing records.
// The pool and mode must select the same parameters as on the writing side, or the values after
// the first difference are read from the wrong bytes. Nothing is set on the element here; bad
// values throw.
void StageParams(Util::ByteStream& stream, DSP::Vesk::VeskElement& element, uint32_t pool, uint32_t mode,
                 StagedPaste& staged)
{
    for (const PoolParam& param : CopiedParams(pool, mode).Sorted(element)) {
        switch (param.kind) {
        case PoolParam::Kind::Float:
            staged.params.emplace_back(param.name, ReadFinite(stream, param.range));
            break;
        case PoolParam::Kind::Bool: {
            bool value = false;
            stream >> value;
            staged.params.emplace_back(param.name, value);
            break;
        }
        case PoolParam::Kind::Enum: {
            uint32_t value = 0;
            stream >> value;
            if (value >= param.count)
                Malformed("Enumeration value out of range");
            staged.params.emplace_back(param.name, value);
            break;
        }
        }
    }
    // The routing block, its records re-targeted to the pool pasted into, for the routing
    // controller to read when it is applied.
    Util::ByteStream routing;
    routing.SetByteOrder(Util::DataStream::LittleEndian);
    uint32_t marker = 0;
    stream >> marker;
    routing << DSP::Vesk::ModRoutingController::kStartMarker;
    const String module = String("Pool%1").ArgUInt(pool);
    for (;;) {
        // A record has no tag of its own, so the loop first reads a marker-sized value. If that is
        // not the end marker, it belongs to the record's first string, and the position goes back
        // before the strings are read.
        const uint64_t record = stream.GetPosition();
        stream >> marker;
        if (marker == DSP::Vesk::ModRoutingController::kEndMarker)
            break;
        stream.SetPosition(record);
        String source, output, target, input;
        uint32_t slot = 0;
        // The stored target is read only to get past it. A block copied from another pool and
        // pasted into pool 2 has "Pool2" written in its place, while source, output, input and
        // slot are kept.
        stream.ReadString(source).ReadString(output).ReadString(target).ReadString(input) >> slot;
        routing.WriteString(source).WriteString(output).WriteString(module).WriteString(input) << slot;
    }
    routing << DSP::Vesk::ModRoutingController::kEndMarker;
    staged.routing = routing.GetBytes();
}

// Walks over the pool block to find where it ends and to check that a selection can be read, then
// keeps the raw bytes for ReadPoolState. The fields read here must follow the layout that
// WritePoolState produces, because the root note and display ranges are read from where this
// stops.
void StagePool(Util::ByteStream& stream, bool sampleOnly, StagedPaste& staged)
{
    const uint64_t start = stream.GetPosition();
    String path;
    stream.ReadString(path);
    if (!sampleOnly) {
        bool hasSelection = false;
        stream >> hasSelection;
        if (hasSelection && !DSP::Region::Read(stream))
            Malformed("Could not deserialize selection");
        uint64_t loop = 0;
        // Both loop values go into the same variable, since only the advance of the stream counts
        // here.
        stream >> loop >> loop;
    }
    staged.pool = Span(stream, start);
}

// Sets the values first, then lets the element manage its instances, then reads the routing. The
// result is that of the routing alone; when it is false, the parameter values have already been
// changed.
bool ApplyParams(DSP::Vesk::VeskElement& element, DSP::Vesk::ModRoutingController& routing, const StagedPaste& staged,
                 uint32_t pool)
{
    for (const auto& [name, value] : staged.params)
        element.SetParamValue(1, name, value);
    element.ManageTarshInstances();
    Util::ByteStream block(staged.routing.data(), staged.routing.size());
    block.SetByteOrder(Util::DataStream::LittleEndian);
    return routing.ReadPoolRouting(block, pool);
}

} // namespace

// Registers a format on first use and keeps its number. Zero stands for both "not registered yet"
// and failure, so a registration that gave 0 is tried again at the next call.
unsigned VeskController::GetClipboardFormat(int32_t kind)
{
    if (kind < 0 || kind > kAll)
        return 0;
    unsigned& format = clipboardFormats_[static_cast<size_t>(kind)];
    if (format == 0)
        format = Util::Clipboard::RegisterFormat(String(kFormatNames[kind]), kFormatTags[kind]);
    return format;
}

// Writes the values without names, followed by the pool's routing. After a false result the stream
// may hold part of a block, so the caller has to discard it, as CopyToClipboard does.
bool VeskController::WriteParamsToStream(Util::DataStream& stream, uint32_t pool, uint32_t mode)
{
    const auto element = GetVeskElement();
    auto* contents = set_ ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set_->GetContents()) : nullptr;
    if (!element || !contents || !contents->GetModRouting())
        return false;
    try {
        for (const PoolParam& param : CopiedParams(pool, mode).Sorted(*element)) {
            const DSP::ElementParamValue value = element->GetParamValue(1, param.name);
            std::visit([&stream](auto v) { stream << v; }, value);
        }
        return contents->GetModRouting()->WritePoolRouting(stream, pool);
    } catch (const ::Exception::Base&) {
        return false;
    }
}

// Stages the whole block before applying it, so data that throws while being read leaves the
// element's parameters and routing as they were.
bool VeskController::ReadParamsFromStream(Util::ByteStream& stream, uint32_t pool, uint32_t mode)
{
    const auto element = GetVeskElement();
    auto* contents = set_ ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set_->GetContents()) : nullptr;
    if (pool >= kPoolCount || !element || !contents || !contents->GetModRouting())
        return false;
    StagedPaste staged;
    try {
        StageParams(stream, *element, pool, mode, staged);
    } catch (const ::Exception::Base&) {
        return false;
    }
    return ApplyParams(*element, *contents->GetModRouting(), staged, pool);
}

// Each range is a flag, followed by its two ends only if the flag is true. An exception is
// swallowed, so a copy goes on without the rest of the ranges.
void VeskController::WriteDisplayRanges(Util::DataStream& stream, uint32_t pool)
{
    const auto controller = GetPoolController(pool);
    if (!controller)
        return;
    try {
        const value_range<unsigned long long> time = controller->GetVisibleTimeRange();
        stream << time.IsValid();
        // The casts fix the width at 8 bytes an end, which the reader's test for 16 bytes relies
        // on.
        if (time.IsValid())
            stream << uint64_t(time.first) << uint64_t(time.last);
        const value_range<float> frequency = controller->GetFreqScale().GetRange();
        stream << frequency.IsValid();
        if (frequency.IsValid())
            stream << frequency.first << frequency.last;
    } catch (const ::Exception::Base&) {
    }
}

bool VeskController::ReadDisplayRanges(Util::DataStream& stream, uint32_t pool)
{
    const auto controller = GetPoolController(pool);
    if (!controller)
        return false;
    try {
        const auto remaining = [&stream] {
            // Both operands are unsigned; taking the smaller one keeps the difference at 0 instead
            // of wrapping when the position lies past the end.
            return stream.GetSize() - std::min(stream.GetSize(), stream.GetPosition());
        };
        if (remaining() == 0)
            return false;
        bool hasTime = false;
        stream >> hasTime;
        if (hasTime) {
            if (remaining() < 16)
                return false;
            uint64_t start = 0, end = 0;
            stream >> start >> end;
            // The two ends have been consumed by now, so with a zero-length time scale the range
            // is dropped and the frequency flag is still read from the right place.
            if (controller->GetTimeScale().GetLength() != 0)
                controller->SetVisibleTimeRange({start, end});
        }
        if (remaining() == 0)
            return false;
        bool hasFrequency = false;
        stream >> hasFrequency;
        if (!hasFrequency)
            return true;
        // The two floats need 8 bytes, so 7 or fewer cannot hold them.
        if (remaining() <= 7)
            return false;
        float lower = 0.0f, upper = 0.0f;
        stream >> lower >> upper;
        if (!std::isfinite(lower) || !std::isfinite(upper))
            return false;
        // Without valid limits the range is left unapplied, and the call still reports success.
        if (controller->GetFreqScale().GetLimits().IsValid())
            controller->GetFreqScale().SetRange({lower, upper}, false);
        return true;
    } catch (const ::Exception::Base&) {
        return true;
    }
}

// Builds the block in a fixed order: parameters with routing, pool state, root note, display
// ranges. Which parts are present depends on the kind, and PasteClipboardBytes makes the same
// choices when reading, so a change to one needs the matching change to the other.
bool VeskController::CopyToClipboard(void* window, uint32_t pool, int32_t kind)
{
    const auto element = GetVeskElement();
    if (!element || pool >= kPoolCount)
        return false;
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    if (kind != kSample && !WriteParamsToStream(stream, pool, ParamMode(kind)))
        return false;
    if (kind != kParams) {
        if (!element->WritePoolState(stream, pool, kind == kSample))
            return false;
        // Sample and selection blocks carry the root note on its own; a full block does not.
        if (kind != kAll) {
            const DSP::ElementParamValue root = element->GetParamValue(1, String("Pool%1_Root_MIDI").ArgUInt(pool));
            stream << (std::holds_alternative<float>(root) ? std::get<float>(root) : 0.0f);
        }
        WriteDisplayRanges(stream, pool);
    }
    const unsigned format = GetClipboardFormat(kind);
    // The same limit is passed to GetData when pasting, so a block too large to be pasted is never
    // placed on the clipboard.
    if (format == 0 || stream.GetBytes().size() > kMaxClipboardBytes)
        return false;
    return Util::Clipboard::SetData(window, format, stream.GetBytes(), String());
}

bool VeskController::CopyAllToClipboard(void* window, uint32_t pool)
{
    return CopyToClipboard(window, pool, kAll);
}

bool VeskController::CopyParamsToClipboard(void* window, uint32_t pool)
{
    return CopyToClipboard(window, pool, kParams);
}

bool VeskController::CopySampleToClipboard(void* window, uint32_t pool, bool sampleOnly)
{
    return CopyToClipboard(window, pool, sampleOnly ? kSample : kSelection);
}

bool VeskController::PasteFromClipboard(void* window, uint32_t pool, int32_t kind)
{
    const unsigned format = GetClipboardFormat(kind);
    // Tests for the format first, so that data is requested only when the clipboard offers this
    // kind.
    if (pool >= pools_.size() || format == 0 || !Util::Clipboard::HasFormat(format))
        return false;
    std::vector<uint8_t> bytes;
    if (!Util::Clipboard::GetData(window, format, bytes, kMaxClipboardBytes) || bytes.empty())
        return false;
    return PasteClipboardBytes(kind, bytes, pool);
}

bool VeskController::PasteAllFromClipboard(void* window, uint32_t pool)
{
    return PasteFromClipboard(window, pool, kAll);
}

bool VeskController::PasteParamsFromClipboard(void* window, uint32_t pool)
{
    return PasteFromClipboard(window, pool, kParams);
}

bool VeskController::PasteSampleFromClipboard(void* window, uint32_t pool, bool sampleOnly)
{
    return PasteFromClipboard(window, pool, sampleOnly ? kSample : kSelection);
}

// Works in two phases: everything except the display ranges is read and checked into staged, and
// only then is the element changed. A throw in the first phase returns false with no change and no
// undo state.
bool VeskController::PasteClipboardBytes(int32_t kind, const std::vector<uint8_t>& bytes, uint32_t pool)
{
    const auto element = GetVeskElement();
    auto* contents = set_ ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set_->GetContents()) : nullptr;
    if (kind < 0 || kind > kAll || pool >= pools_.size() || !element || !contents || !contents->GetModRouting())
        return false;

    Util::ByteStream stream(bytes.data(), bytes.size());
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    StagedPaste staged;
    const String rootId = String("Pool%1_Root_MIDI").ArgUInt(pool);
    try {
        if (kind != kSample)
            StageParams(stream, *element, pool, ParamMode(kind), staged);
        if (kind != kParams)
            StagePool(stream, kind == kSample, staged);
        if (kind == kSample || kind == kSelection) {
            Controller::FloatParam* root = element->GetFloatController(rootId);
            // Without a controller, the reversed range 1 to 0 serves as an empty one, so the root
            // note must be finite but is not clamped.
            staged.rootNote = ReadFinite(stream, root ? root->GetRange() : value_range<float> {1.0f, 0.0f});
        }
    } catch (const ::Exception::Base&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }

    // A sample block has no parameters, so it counts as successful here and goes straight on to
    // the pool state.
    bool result = kind == kSample || ApplyParams(*element, *contents->GetModRouting(), staged, pool);
    if (kind != kParams && result) {
        Util::ByteStream poolBlock(staged.pool.data(), staged.pool.size());
        poolBlock.SetByteOrder(Util::DataStream::LittleEndian);
        // The load mode is switched for the pool read alone and put back right after it, whatever
        // the read returned.
        element->SetLoadMode(DSP::Vesk::VeskElement::kLoadOwnState, true);
        result = element->ReadPoolState(poolBlock, pool, kind == kSample);
        element->SetLoadMode(DSP::Vesk::VeskElement::kLoadPreset, false);
        if (result) {
            // Set after the pool state, so the copied root note stands over anything that read may
            // have left.
            if (staged.rootNote)
                element->SetParamValue(1, rootId, *staged.rootNote);
            // The refresh comes before the display ranges, which are applied to the pool's
            // controller and depend on its time length and frequency limits. The original stream
            // still stands just behind the staged parts, where those ranges begin.
            pools_[pool]->RefreshFromElement();
            result = ReadDisplayRanges(stream, pool);
        }
    }
    // Pushed even when result is false, because parameters or pool state may have changed before
    // the step that failed.
    if (undoRedo_)
        undoRedo_->PushState(true);
    return result;
}

} // namespace UI
