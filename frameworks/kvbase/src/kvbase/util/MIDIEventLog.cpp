#include "kvbase/util/MIDIEventLog.h"

#include <iomanip>
#include <ostream>
#include <sstream>

namespace MIDI {

void WriteLogByte(std::ostream& stream, uint8_t value)
{
    // The "0X" prefix of showbase is not written for zero.
    if (value == 0) {
        stream << "0X"
               << "00";
        return;
    }
    std::ostringstream text;
    text << std::hex << std::showbase << std::uppercase << std::setw(4) << unsigned(value);
    stream << text.str();
}

void WriteEventLog(std::vector<LoggedEvent>& events, std::ostream& stream)
{
    bool first = true;
    for (const LoggedEvent& event : events) {
        const uint8_t status = uint8_t(event.message >> 24);
        const uint8_t data1 = uint8_t(event.message >> 16);
        const uint8_t data2 = uint8_t(event.message >> 8);

        std::ostringstream line;
        if (!first)
            line << "\n";
        first = false;
        line << "total:\t" << event.total << "\tdelta:\t" << event.delta << "\ttot+del:\t"
             << int64_t(event.total) + int64_t(event.delta) << "\tstatus:\t";
        WriteLogByte(line, uint8_t(status & 0xF0));
        line << "\tchannel:\t";
        WriteLogByte(line, uint8_t(status & 0x0F));
        line << "\tbyte1:\t";
        WriteLogByte(line, data1);
        line << "\tbyte2:\t";
        WriteLogByte(line, data2);
        stream << line.str();
    }
    events.clear();
}

} // namespace MIDI
