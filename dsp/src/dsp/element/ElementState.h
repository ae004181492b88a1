#pragma once

#include "dsp/element/Element.h"

#include "kvbase/util/text/String.h"

namespace DSP {

// An element's saved state (Element::SaveState, LoadState, CompareState and
// their sizes): the values of its persistence-0 parameters in ascending name
// order (float 4 bytes, bool 1 byte, enum 4 bytes, little-endian as in memory),
// then a 4-byte length E and E extra bytes. The blob has no names, count or
// version: only an element with the same parameters reads it. Persistence-1
// parameters live in the settings store instead (Element::LoadPersistentParams,
// SavePersistentParams), under the keys made here.

// "Params.<element>.<type word>.<parameter>" with every '/' and '\' made '-'.
// Any thread.
String FormatPersistentParamKey(const String& elementName, const String& typeWord, const String& paramName);

} // namespace DSP
