#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace PluginHost {

// One MIDI event of a score, packed as the entry point takes it (status << 24 | data1 << 16 |
// data2 << 8), at an absolute frame.
struct ScoreEvent {
    uint64_t frame = 0;
    uint32_t word = 0;
};

// A parameter setting of a score, "NAME=VALUE" as --param takes it, at an absolute frame: set on
// the UI side ("param", as an editor's control does) or on the audio side ("automate", as a
// host's automation lane does).
struct ScoreSetting {
    uint64_t frame = 0;
    std::string setting;
    bool audioSide = false;
};

struct Score {
    std::vector<ScoreEvent> events;     // in time order
    std::vector<ScoreSetting> settings; // in time order
    uint64_t endFrame = 0;
};

struct ScoreError {
    unsigned line = 0;
    std::string reason;

    // "score:<line>: <reason>"
    std::string Message() const { return "score:" + std::to_string(line) + ": " + reason; }
};

// Reads our text score: "<time> on <key> <velocity>", "<time> off <key>", "<time> cc <number>
// <value>", "<time> bend <wheel>" (-8192 to 8191 from the centre), "<time> at <pressure>"
// (channel aftertouch), "<time> param NAME=VALUE" (an element parameter, as --param names and
// values it, set on the UI side), "<time> automate NAME=VALUE" (the same, set on the audio side), one "end <time>", "#"
// to the end of a line is a comment. A time is seconds, rounded half away from zero to frames at the rate, or frames
// written as "22016f". Times never go back.
std::variant<Score, ScoreError> ParseScore(const std::string& text, double sampleRate);

} // namespace PluginHost
