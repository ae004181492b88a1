#pragma once

#include "plugincore/PluginRecords.h"

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>

class PluginDefinition;

// Copies text into a field of size bytes: at most size - 1 bytes and a NUL, never splitting a
// UTF-8 character; the rest of the field is left alone. Any thread.
void CopyTextField(char* field, size_t size, const String& text);

// Writes the definition into the 7656-byte information record; ranges the record does not
// define stay as they were. Any thread; takes no lock.
void WriteHostInformation(const PluginDefinition& definition, uint8_t* info);
