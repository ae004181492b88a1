#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace MIDI {

// One logged MIDI event: the message word (status << 24 | data1 << 16 | data2 << 8), the time
// since the previous event and the running total.
struct LoggedEvent {
    uint32_t message = 0;
    int32_t delta = 0;
    int32_t total = 0;
};

// One byte in the log's hexadecimal form: "0X00" for zero, otherwise the upper-case "0X" form
// right-aligned in four characters (" 0X5", "0X90").
void WriteLogByte(std::ostream& stream, uint8_t value);

// Writes one line per event ("total:\t...\tbyte2:\t..."), lines separated by "\n" with none
// after the last, then empties the list. The stream's formatting flags are left as they were.
// Runs on the thread that owns the list; not real-time safe.
void WriteEventLog(std::vector<LoggedEvent>& events, std::ostream& stream);

} // namespace MIDI
