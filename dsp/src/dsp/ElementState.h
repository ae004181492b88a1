#pragma once

#include "dsp/Element.h"
#include "dsp/ElementParamEnum.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/String.h"

#include <cstdint>

namespace Util {
class ConfigFile;
}

namespace DSP {

class ElementDispatcher;

// An element's saved state: the values of its persistence-0 parameters in
// ascending name order (float 4 bytes, bool 1 byte, enum 4 bytes, little-endian
// as in memory), then a 4-byte length E and E extra bytes. The blob has no
// names, count or version: only an element with the same parameters reads it.
// Persistence-1 parameters live in the settings store instead. Every operation
// here runs on the UI thread and goes through the parameters' UI side. The
// parameters are those of the element's parameter map (an element dispatcher's).

// Calls the visit operation of each parameter's type, in name order.
void VisitParams(ElementDispatcher& element, Element::ParamVisitor& visitor);

// Bytes one parameter takes in the blob: 4, 1, 4 for persistence 0, else 0.
uint32_t GetParamStateSize(const ElementParam<float>& param);
uint32_t GetParamStateSize(const ElementParam<bool>& param);
uint32_t GetParamStateSize(const ElementParamEnum& param);

uint32_t GetParamsStateSize(ElementDispatcher& element);
// The parameter bytes, the extra bytes and the length word.
uint32_t GetStateSize(ElementDispatcher& element);

// True only when the blob fills the buffer exactly; a larger buffer is filled as
// far as the blob goes and still answers false.
bool SaveState(ElementDispatcher& element, void* buffer, uint32_t size);
// The blob of the default values and the cached extra bytes.
bool SaveDefaultState(ElementDispatcher& element, void* buffer, uint32_t size);
// Applies a blob inside BeginUpdate / EndUpdate. Values before a shortfall stay
// set; extra bytes are applied even when trailing bytes then answer false.
bool LoadState(ElementDispatcher& element, const void* data, uint32_t size);
// Whether the blob holds the current values (floats within tolerance); no value
// when the blob does not fit the element. Extra bytes are not compared.
checked_value<bool> CompareState(ElementDispatcher& element, const void* data, uint32_t size, float tolerance);

// "Params.<element>.<type word>.<parameter>" with every '/' and '\' made '-'.
String FormatPersistentParamKey(const String& elementName, const String& typeWord, const String& paramName);
// Persistence-1 parameters from and to the settings store; a missing value
// resets the parameter to its default, store failures are ignored.
void LoadPersistentParams(const String& elementName, ElementDispatcher& element, Util::ConfigFile& store);
void SavePersistentParams(const String& elementName, ElementDispatcher& element, Util::ConfigFile& store);

} // namespace DSP
