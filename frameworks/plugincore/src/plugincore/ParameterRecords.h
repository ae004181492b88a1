#pragma once

#include "dsp/element/ElementParamMap.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>

class PluginDefinition;

// The host's view of one parameter: its information record and the value conversions both
// ways. Any thread for the record; values follow the handle's side rules.
namespace ParameterRecords {

// Fills one record of opcode 9 (elementRecord false, 4392 bytes) or 13 (4396 bytes); bytes
// 0-255 are left alone. The automatable index is written only in an element record and only
// when there is one.
void Write(uint8_t* record, const PluginDefinition& definition, const String& name,
           const DSP::ElementParamVariant& handle, checked_value<unsigned> automatableIndex, bool elementRecord);

// Every value's translated name, tab-separated; empty unless each value of the range has one.
String ValueNames(const PluginDefinition& definition, const DSP::ElementParamEnum& param);

// The side's value as the host reads it: bools 1 or 0, enums their number.
float Read(const DSP::ElementParamVariant& handle, int32_t side);

// What a finite host value becomes: floats clamped to the range, bools true from 0.5, enums
// rounded half away from zero and clamped to the range before they become unsigned.
float ToFloat(float value, value_range<float> range);
bool ToBool(float value);
unsigned ToEnum(float value, value_range<unsigned> range);

} // namespace ParameterRecords
