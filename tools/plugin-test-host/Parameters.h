#pragma once

#include "plugincore/PluginRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PluginHost {

// One element parameter as its opcode 13 record describes it.
struct ParameterInfo {
    std::string name;  // "<element> <parameter id>"
    uint32_t kind = 0; // 0 float, 1 bool, 2 enumerated
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<std::string> choices; // enumerated values' names, first to last
};

// The element-parameter list of an instance (opcodes 12 and 13, UI side). False when the
// instance refuses either call.
bool ReadElementParameters(PluginCoreCallbackFn entry, void* instance, std::vector<ParameterInfo>& parameters);

// A host value for one element parameter: the record's index and the value in its range.
struct ParameterValue {
    uint32_t index = 0;
    float value = 0.0f;
};

// Reads "NAME=VALUE" against the list. NAME is the record's name, matched exactly, else without
// regard to case when that leaves one. VALUE is in the parameter's own range ("-6" for a dB gain),
// an enumerated value's name ("Vennic RT"), or with the suffix "n" a fraction of the range from
// its minimum ("0.5n"). False with the reason, beginning "param: ", otherwise; an unknown name
// lists the closest names.
bool ResolveParameter(const std::vector<ParameterInfo>& parameters, const std::string& setting,
                      ParameterValue& resolved, std::string& error);

} // namespace PluginHost
