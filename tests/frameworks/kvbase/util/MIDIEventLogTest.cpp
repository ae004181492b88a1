/*
 * Checks the text form of logged MIDI events, from single bytes up to whole lines. Writing the log
 * also empties the event list and must leave the stream's number format unchanged.
 */
#include "kvbase/util/MIDIEventLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(MIDIEventLogTest, LogBytes)
{
    const struct {
        uint8_t value;
        // Each text is four characters wide. A non-zero value below 0x10 gets a leading space
        // instead of a second digit, while zero is written as 0X00.
        const char* text;
    } cases[] = {{0x00, "0X00"}, {0x90, "0X90"}, {0xFF, "0XFF"}, {0x05, " 0X5"}, {0x3C, "0X3C"}};
    for (const auto& c : cases) {
        std::ostringstream out;
        MIDI::WriteLogByte(out, c.value);
        EXPECT_EQ(out.str(), c.text) << int(c.value);
    }
}

TEST(MIDIEventLogTest, WritesOneLinePerEventAndEmptiesTheList)
{
    // 0x933C7F00 splits into status 0x90, channel 3 and bytes 0x3C and 0x7F; the lowest byte is
    // not printed. Delta comes before total in the struct, so the sum is 100 + 10 = 110.
    std::vector<MIDI::LoggedEvent> events = {
        {0x933C7F00u, 10, 100},
        {0xB0070000u, -3, 2147483647},
    };
    std::ostringstream out;
    out << std::dec;
    MIDI::WriteEventLog(events, out);
    EXPECT_EQ(out.str(),
              "total:\t100\tdelta:\t10\ttot+del:\t110\tstatus:\t0X90\tchannel:\t 0X3\tbyte1:\t0X3C\tbyte2:\t0X7F\n"
              "total:\t2147483647\tdelta:\t-3\ttot+del:\t2147483644\tstatus:\t0XB0\tchannel:\t0X00\tbyte1:\t 0X7"
              "\tbyte2:\t0X00");
    EXPECT_TRUE(events.empty());

    // The stream's own formatting is untouched.
    out.str("");
    out << 255;
    EXPECT_EQ(out.str(), "255");
}

TEST(MIDIEventLogTest, EmptyListWritesNothing)
{
    std::vector<MIDI::LoggedEvent> events;
    std::ostringstream out;
    MIDI::WriteEventLog(events, out);
    EXPECT_EQ(out.str(), "");
}

} // namespace
