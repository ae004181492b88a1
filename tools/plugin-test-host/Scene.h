#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PluginHost {

// A selection rectangle over the sample: seconds from its start and a band in Hz.
struct Selection {
    double firstSecond = 0.0;
    double lastSecond = 0.0;
    double lowHz = 0.0;
    double highHz = 0.0;
};

// What a reopened project puts into the synthesizer: a sample in pool 0 and, optionally, the
// part of it that plays.
struct Scene {
    std::string samplePath;
    // The sample file's own rate: selections and loop frames count its frames.
    double sampleRate = 44100.0;
    std::optional<Selection> selection;
};

// "T0,T1,F0,F1": finite, T0 < T1 and 0 <= F0 < F1.
bool ParseSelection(const std::string& text, Selection& selection);

// The state chunk as its elements' states (each behind its 32-bit length). False when the
// lengths do not add up to the chunk exactly.
bool SplitChunk(const std::vector<uint8_t>& chunk, std::vector<std::vector<uint8_t>>& parts);
std::vector<uint8_t> JoinChunk(const std::vector<std::vector<uint8_t>>& parts);

// Pool 0's state as the synthesizer stores it: path, selection flag and region, loop frames
// (the selection's span, else none).
std::vector<uint8_t> WritePoolState(const Scene& scene);

// Replaces pool 0's state in the one element state whose extra bytes are the synthesizer's
// (they close the state behind their length and open with its magic and version words).
// False with the reason when there is no such state or its pool 0 state does not parse.
bool ReplacePoolZero(std::vector<std::vector<uint8_t>>& parts, const std::vector<uint8_t>& poolState,
                     std::string& error);

} // namespace PluginHost
