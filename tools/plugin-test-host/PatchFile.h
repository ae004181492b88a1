#pragma once

#include "Parameters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PluginHost {

// A saved patch ("Content.veskpatch") as the host brings it in: the parameter values it holds
// and the synthesizer's own bytes (its pools, selections and routings).
struct Patch {
    struct Value {
        std::string parameter; // the parameter id, e.g. "Pool0_Root_MIDI"
        std::string value;     // as the file writes it
    };
    std::vector<Value> values;
    std::vector<uint8_t> synthBytes; // empty when the patch carries none
};

// Reads a patch's text. False with the reason, beginning "preset: ", when it is no patch: not
// XML, another root, a value without its ids, or bytes that do not decode.
bool ReadPatch(const std::string& text, Patch& patch, std::string& error);

// The file or, for a patch bundle (a folder "NAME.vesk"), the "Content.veskpatch" inside it.
bool ReadPatchFile(const std::string& path, Patch& patch, std::string& error);

// "NAME=VALUE" settings for ResolveParameter: each value under the one parameter whose id it is,
// whatever element holds it. False when an id names no parameter or more than one.
bool PatchSettings(const Patch& patch, const std::vector<ParameterInfo>& parameters, std::vector<std::string>& settings,
                   std::string& error);

} // namespace PluginHost
