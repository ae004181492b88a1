#pragma once

#include "kvbase/util/text/String.h"

#include "platform/os/ProcessFacts.h"

#include <cstdint>

// Facts about the running program file (the host application when the plug-in is loaded by a
// host) and the processor. Any thread; not real-time safe.
namespace Util {

// A string value of the program file's version record, empty when there is none.
String GetVersionString(const String& key);
// The program file's version text ("1.2.3.4"), empty without a version record.
String GetModuleVersion();
// A display name of the program: its "FileDescription", else its file name.
String GetProcessDescription();
// The program file's name without its folder; empty on failure.
String GetProcessFileName();
uint32_t GetProcessId();
// At least 1.
uint32_t GetProcessorCount();
bool HasSSE2();

// The same over a given version record (null: none).
String GetVersionString(const Platform::Os::VersionRecord* record, const String& key);
String GetModuleVersion(const Platform::Os::VersionRecord* record);

} // namespace Util
