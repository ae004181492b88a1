/*
 * Turns the text of a score into packed MIDI events and parameter settings, line by line. A line
 * loses its comment, is split at white space and is then read by its second word, or as the end
 * when its first word says so. The token parsers give a value, or nothing and a reason, which
 * ParseScore returns with the line number, so the first bad line stops the reading. One running
 * time covers events and settings alike, which keeps both lists sorted for a renderer that walks
 * them forward.
 */
#include "Score.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace PluginHost {

namespace {

std::optional<uint64_t> ParseTime(const std::string& token, double rate, std::string& reason)
{
    if (!token.empty() && token.back() == 'f') {
        const std::string digits = token.substr(0, token.size() - 1);
        // The limit of 15 digits, leading zeros included, keeps stoull from overflowing and the
        // count below the 1e15 that bounds seconds too.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 15) {
            reason = "bad frame count \"" + token + "\"";
            return std::nullopt;
        }
        return std::stoull(digits);
    }
    // strtod would also take signs, exponents, hexadecimal, "inf" and blanks; letting just digits
    // and points through keeps them out, so no time is negative.
    if (token.empty() || token.find_first_not_of("0123456789.") != std::string::npos) {
        reason = "bad time \"" + token + "\"";
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(token.c_str(), &end);
    // "1.2.3" gets past the character check, but strtod stops at the second point and end shows
    // it. The bound keeps the product well inside what the cast to uint64_t can hold.
    if (end != token.c_str() + token.size() || errno != 0 || !std::isfinite(seconds) || seconds * rate > 1e15) {
        reason = "bad time \"" + token + "\"";
        return std::nullopt;
    }
    return static_cast<uint64_t>(std::round(seconds * rate)); // half away from zero
}

std::optional<uint32_t> ParseByte(const std::string& token, const char* what, std::string& reason)
{
    // The order matters: stoul runs once the token is known to be one to three digits, so it
    // cannot throw. "007" counts as 7.
    if (token.empty() || token.size() > 3 || token.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(token) > 127) {
        reason = std::string(what) + " must be 0 to 127, not \"" + token + "\"";
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoul(token));
}

// A wheel position from the centre, -8192 to 8191, as the 14-bit value's two data bytes.
std::optional<uint32_t> ParseBend(const std::string& token, std::string& reason)
{
    // The length without a leading minus: 2 for "-12".
    const size_t digits = token.size() - (token.empty() || token[0] != '-' ? 0 : 1);
    // stol is reached with one to five digits, so it neither throws nor overflows.
    if (digits == 0 || digits > 5 ||
        token.find_first_not_of("0123456789", token.size() - digits) != std::string::npos || std::stol(token) < -8192 ||
        std::stol(token) > 8191) {
        reason = "bend must be -8192 to 8191, not \"" + token + "\"";
        return std::nullopt;
    }
    // Moves the centre to 8192, then puts the low 7 bits in data1 and the high 7 in data2. Bend 0
    // gives 0 and 64, packed 0x004000; bend 1 gives 1 and 64, packed 0x014000.
    const auto wheel = static_cast<uint32_t>(std::stol(token) + 8192);
    return (wheel & 0x7F) << 16 | (wheel >> 7) << 8;
}

} // namespace

std::variant<Score, ScoreError> ParseScore(const std::string& text, double sampleRate)
{
    Score score;
    bool ended = false;
    // The latest time taken so far. An equal time passes, so several events may share a frame.
    uint64_t last = 0;
    std::istringstream lines(text);
    std::string line;
    unsigned number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count as well, so the number in an error is the line's place in
        // the text.
        ++number;
        // Cut before anything else is looked at, so a setting's value cannot hold a "#" either.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty())
            continue;
        auto fail = [&](const std::string& reason) { return ScoreError {number, reason}; };
        // Blank and comment lines were passed over above and may still follow.
        if (ended)
            return fail("nothing may follow \"end\"");
        std::string reason;
        if (tokens[0] == "end") {
            if (tokens.size() != 2)
                return fail("\"end\" takes one time");
            const std::optional<uint64_t> frame = ParseTime(tokens[1], sampleRate, reason);
            if (!frame)
                return fail(reason);
            if (*frame < last)
                return fail("the end comes before the last event");
            score.endFrame = *frame;
            ended = true;
            continue;
        }
        if (tokens.size() < 2)
            return fail("a time and an event are needed");
        const std::optional<uint64_t> frame = ParseTime(tokens[0], sampleRate, reason);
        if (!frame)
            return fail(reason);
        if (*frame < last)
            return fail("time goes back");
        const std::string& kind = tokens[1];
        if (kind == "param" || kind == "automate") {
            // The rest of the line as it stands: a name or a value may hold spaces.
            const size_t word = line.find(kind);
            // The time in front is made of digits, points and an "f", so the search above finds
            // the event word itself. begin is npos when nothing follows it.
            const size_t begin = line.find_first_not_of(" \t", word + kind.size());
            const size_t end = line.find_last_not_of(" \t\r");
            const std::string setting = begin == std::string::npos ? std::string()
                                                                   : line.substr(begin, end + 1 - begin);
            const size_t equals = setting.find('=');
            // The first equals sign needs something before it; the value may be empty or hold more
            // of them.
            if (equals == std::string::npos || equals == 0)
                return fail("\"" + kind + "\" takes NAME=VALUE");
            score.settings.push_back({*frame, setting, kind == "automate"});
            last = *frame;
            continue;
        }
        // The number of words on the line, time included; 0 marks an unknown event.
        const size_t wanted = kind == "on" || kind == "cc"                      ? 4
                              : kind == "off" || kind == "bend" || kind == "at" ? 3
                                                                                : 0;
        if (wanted == 0)
            return fail("unknown event \"" + kind + "\"");
        if (tokens.size() != wanted)
            return fail("\"" + kind + "\" takes " + (wanted == 3 ? std::string("one number") : "2 numbers"));
        if (kind == "bend" || kind == "at") {
            const std::optional<uint32_t> data = kind == "bend" ? ParseBend(tokens[2], reason)
                                                                : ParseByte(tokens[2], "pressure", reason);
            if (!data)
                return fail(reason);
            // The low half of the status byte is 0, MIDI's first channel. A pressure of 64 packs
            // to 0xD0400000.
            score.events.push_back({*frame, kind == "bend" ? 0xE0u << 24 | *data : 0xD0u << 24 | *data << 16});
            last = *frame;
            continue;
        }
        const std::optional<uint32_t> first = ParseByte(tokens[2], kind == "cc" ? "controller" : "key", reason);
        if (!first)
            return fail(reason);
        // Stays 0 for "off", which takes no velocity.
        uint32_t second = 0;
        if (wanted == 4) {
            const std::optional<uint32_t> value = ParseByte(tokens[3], kind == "cc" ? "value" : "velocity", reason);
            if (!value)
                return fail(reason);
            second = *value;
        }
        const uint32_t status = kind == "on" ? 0x90 : kind == "off" ? 0x80 : 0xB0;
        // "on 60 100" packs to 0x903C6400.
        score.events.push_back({*frame, status << 24 | *first << 16 | second << 8});
        last = *frame;
    }
    // Reported one line past the last, where the end was expected.
    if (!ended)
        return ScoreError {number + 1, "no \"end\" line"};
    return score;
}

} // namespace PluginHost
