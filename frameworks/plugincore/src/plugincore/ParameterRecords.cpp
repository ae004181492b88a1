/*
 * Describes element parameters as fixed-layout byte records and converts their values to and from
 * float. Write fills the texts first and then the value fields, whose offsets depend on the record
 * kind. Both steps, like Read, branch on whether the variant holds a float, bool or enum
 * parameter. ToFloat, ToBool and ToEnum go the other way, turning a float into a value of the
 * parameter's type. No state is kept between calls.
 */
#include "plugincore/ParameterRecords.h"

#include "plugincore/HostInformation.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginRecords.h"

#include "dsp/element/ElementDispatcherParamEnum.h"

#include "kvbase/util/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Offsets shared by both record kinds; the element record moves the values by 4.
constexpr size_t kNameOffset = 256;
// The text fields lie back to back: 256 + 1024 = 1280 and 1280 + 1024 = 2304, so changing one size
// shifts the offsets after it.
constexpr size_t kNameBytes = 1024;
constexpr size_t kInfoTextOffset = 1280;
constexpr size_t kInfoTextBytes = 1024;
constexpr size_t kValueNamesOffset = 2304;
constexpr size_t kValueNamesBytes = 2048;
constexpr size_t kKindOffset = kParameterInfoKindOffset;
// In an element record the index takes the word where the other kind starts its range, which is
// why the values move by 4.
constexpr size_t kAutomatableIndexOffset = kParameterInfoRangeOffset;

void PutWord(uint8_t* record, size_t offset, uint32_t value)
{
    std::memcpy(record + offset, &value, 4);
}
void PutFloat(uint8_t* record, size_t offset, float value)
{
    std::memcpy(record + offset, &value, 4);
}

// Without a translator the text is returned unchanged.
String Translated(const PluginDefinition& definition, const String& text)
{
    const auto& translator = definition.GetTranslator();
    return translator ? translator->Translate(text, String()) : text;
}

const DSP::ElementParamAttributes& InfoOf(const DSP::ElementParamVariant& handle)
{
    // The explicit reference return type matters: plain deduction would return a copy and leave
    // InfoOf referring to a dead temporary.
    return std::visit([](const auto& p) -> const DSP::ElementParamAttributes& { return p.GetInfo(); }, handle);
}

} // namespace

namespace ParameterRecords {

// Builds a tab-separated list in which position i names the value range.first + i. One missing
// name empties the whole list, since a gap would leave a value without a label.
String ValueNames(const PluginDefinition& definition, const DSP::ElementParamEnum& param)
{
    const value_range<unsigned> range = param.GetRange();
    if (!param.GetImpl() || range.last < range.first)
        return {};
    // Counted in 64 bits because the full unsigned range has 2^32 values, which would wrap to 0 in
    // 32 bits. The reversed range was rejected above for the same reason.
    const uint64_t values = uint64_t(range.last) - range.first + 1;
    // For this implementation the number of names must match the range exactly; other
    // implementations are checked only name by name in the loop.
    if (const auto* impl = dynamic_cast<const DSP::ElementDispatcherParamEnum*>(param.GetEnumImpl()))
        if (impl->GetValueNames().size() != values)
            return {};
    String text;
    for (uint64_t i = 0; i < values; ++i) {
        const String name = param.GetValueName(static_cast<unsigned>(range.first + i));
        if (name.IsEmpty())
            return {};
        if (i > 0)
            text += String("\t");
        text += Translated(definition, name);
        // The field keeps no more; a range this wide has no names to show anyway.
        if (text.Length() >= kValueNamesBytes)
            break;
    }
    return text;
}

namespace {

// The values part of a record: kind, persistence, flags, range, default, attribute flag, unit.
void WriteValueFields(uint8_t* record, const DSP::ElementParamVariant& handle, uint32_t automatable, size_t rangeOffset)
{
    const DSP::ElementParamAttributes& info = InfoOf(handle);
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
    if (const auto* f = std::get_if<DSP::ElementParam<float>>(&handle)) {
        minimum = f->GetRange().first;
        maximum = f->GetRange().last;
        defaultValue = f->GetDefaultValue();
    } else if (const auto* b = std::get_if<DSP::ElementParam<bool>>(&handle)) {
        minimum = b->GetRange().first ? 1.0f : 0.0f;
        maximum = b->GetRange().last ? 1.0f : 0.0f;
        defaultValue = b->GetDefaultValue() ? 1.0f : 0.0f;
    } else {
        const auto& e = std::get<DSP::ElementParamEnum>(handle);
        // Float holds whole numbers exactly only up to 2^24, so larger enum bounds or defaults may
        // be rounded.
        minimum = static_cast<float>(e.GetRange().first);
        maximum = static_cast<float>(e.GetRange().last);
        defaultValue = static_cast<float>(e.GetDefaultValue());
    }
    // The kind is the position of the alternative in the variant, so reordering the variant's
    // types changes the record format.
    PutWord(record, kKindOffset, static_cast<uint32_t>(handle.index()));
    PutWord(record, kKindOffset + 4, static_cast<uint32_t>(info.persistence));
    PutWord(record, kKindOffset + 8, automatable);
    PutWord(record, kKindOffset + 12, automatable);
    PutWord(record, kKindOffset + 16, 0);
    PutFloat(record, rangeOffset, minimum);
    PutFloat(record, rangeOffset + 4, maximum);
    PutFloat(record, rangeOffset + 8, defaultValue);
    PutWord(record, rangeOffset + 12, info.infoFlag ? 1 : 0);
    // Kinds outside 0 to 24 are all written as 25; -1 and 30 both end up there.
    const bool knownUnit = info.hostKind >= 0 && info.hostKind <= 24;
    PutWord(record, rangeOffset + 16, static_cast<uint32_t>(knownUnit ? info.hostKind : 25));
}

void WriteTexts(uint8_t* record, const PluginDefinition& definition, const String& name,
                const DSP::ElementParamVariant& handle)
{
    // Only the name and the value names are translated; the info text is copied as it is.
    CopyTextField(reinterpret_cast<char*>(record + kNameOffset), kNameBytes, Translated(definition, name));
    CopyTextField(reinterpret_cast<char*>(record + kInfoTextOffset), kInfoTextBytes, InfoOf(handle).infoText);
    String names;
    if (const auto* e = std::get_if<DSP::ElementParamEnum>(&handle))
        names = ValueNames(definition, *e);
    // Written for float and bool parameters too: their empty list stores a NUL that ends any text
    // left from earlier use.
    CopyTextField(reinterpret_cast<char*>(record + kValueNamesOffset), kValueNamesBytes, names);
}

} // namespace

void Write(uint8_t* record, const PluginDefinition& definition, const String& name,
           const DSP::ElementParamVariant& handle, checked_value<unsigned> automatableIndex, bool elementRecord)
{
    WriteTexts(record, definition, name, handle);
    // A plain record marks the parameter automatable whatever index was passed, and the index is
    // not stored.
    if (!elementRecord) {
        WriteValueFields(record, handle, 1, kParameterInfoRangeOffset);
        return;
    }
    WriteValueFields(record, handle, automatableIndex.IsValid() ? 1 : 0, kElementParameterInfoRangeOffset);
    // With an invalid index this word keeps its old contents, so the automatable flag must be
    // checked before the index is used.
    if (automatableIndex.IsValid())
        PutWord(record, kAutomatableIndexOffset, automatableIndex.Value());
}

float Read(const DSP::ElementParamVariant& handle, int32_t side)
{
    if (const auto* f = std::get_if<DSP::ElementParam<float>>(&handle))
        return f->GetValue(side);
    if (const auto* b = std::get_if<DSP::ElementParam<bool>>(&handle))
        return b->GetValue(side) ? 1.0f : 0.0f;
    return static_cast<float>(std::get<DSP::ElementParamEnum>(handle).GetValue(side));
}

float ToFloat(float value, value_range<float> range)
{
    // std::clamp needs its bounds in order, so a reversed range is sorted first: 12 in the range
    // 10 to 0 gives 10.
    return std::clamp(value, std::min(range.first, range.last), std::max(range.first, range.last));
}

bool ToBool(float value)
{
    // NaN fails the comparison and reads as false.
    return value >= 0.5f;
}

unsigned ToEnum(float value, value_range<unsigned> range)
{
    // In double, and clamped first: a float far outside the unsigned range has no conversion.
    const double rounded = std::trunc(value >= 0.0f ? double(value) + 0.5 : double(value) - 0.5);
    // Halves were rounded away from zero above, and the sorted bounds then limit the result. In
    // the range 1 to 4, 2.5 becomes 3, 9.7 becomes 10 and then 4, and -0.3 becomes 0 and then 1.
    const double low = std::min(range.first, range.last);
    const double high = std::max(range.first, range.last);
    return static_cast<unsigned>(std::clamp(rounded, low, high));
}

} // namespace ParameterRecords
