#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Facts about the running process and its program file.
namespace Platform::Os {

// Any thread; real-time safe.
uint32_t CurrentProcessId();

// Processors the system has online; 0 when it cannot be asked. Any thread.
unsigned OnlineProcessorCount();

// The version record of a program file: its (language, code page) pairs, its string values by
// query path ("\\StringFileInfo\\040904B0\\FileVersion", hexadecimal in upper case) and its fixed file version.
struct VersionRecord {
    std::vector<std::pair<uint16_t, uint16_t>> translations;
    std::map<std::string, std::string> strings;
    uint32_t fileVersionHigh = 0;
    uint32_t fileVersionLow = 0;
};

// The running program's version record. Programs on this system carry none, so this answers
// nothing. Any thread; not real-time safe.
std::optional<VersionRecord> ReadProgramVersionRecord();

} // namespace Platform::Os
