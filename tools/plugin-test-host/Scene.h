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

// What a reopened project puts into the synthesizer: a sample in one of its pools and,
// optionally, the part of it that plays.
struct Scene {
    static constexpr uint32_t kPoolCount = 4;

    std::string samplePath;
    uint32_t pool = 0; // below kPoolCount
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

// A pool's state as the synthesizer stores it: path, selection flag and region, loop frames
// (the selection's span, else none).
std::vector<uint8_t> WritePoolState(const Scene& scene);

// Replaces a pool's state in the one element state whose extra bytes are the synthesizer's
// (they close the state behind their length and open with its magic and version words; the
// pools' states follow in order). False with the reason when there is no such state or its
// pool states up to that one do not parse.
bool ReplacePool(std::vector<std::vector<uint8_t>>& parts, uint32_t pool, const std::vector<uint8_t>& poolState,
                 std::string& error);

// The element state that carries the synthesizer's bytes gets the given bytes in their place (a
// patch's, which open with the same header). False with the reason when no state carries them.
bool ReplaceSynthBytes(std::vector<std::vector<uint8_t>>& parts, const std::vector<uint8_t>& synthBytes,
                       std::string& error);

inline bool ReplacePoolZero(std::vector<std::vector<uint8_t>>& parts, const std::vector<uint8_t>& poolState,
                            std::string& error)
{
    return ReplacePool(parts, 0, poolState, error);
}

} // namespace PluginHost
