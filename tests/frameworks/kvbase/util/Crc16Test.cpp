/*
 * Checks the CRC-16 functions against fixed values, against a separate bit-by-bit calculation,
 * over input fed in pieces and from several threads at once.
 */
#include "kvbase/util/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bit-at-a-time CRC-16/ARC, independent of the table.
uint16_t BitwiseCrc(const std::string& data)
{
    uint16_t crc = 0;
    for (unsigned char byte : data) {
        crc ^= byte;
        // Works from the low bit up, with 0xA001 as the reflected polynomial. The single byte 0x01
        // goes 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301, 0xC181 and ends at 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

TEST(Crc16Test, KnownValues)
{
    EXPECT_EQ(Util::Crc16::Compute("123456789", 9), 0xBB3D);
    EXPECT_EQ(Util::Crc16::Compute("abc", 3), 0x9738);
    EXPECT_EQ(Util::Crc16::Compute("", 0), 0);
    // Null data gives 0 whatever the length says.
    EXPECT_EQ(Util::Crc16::Compute(nullptr, 12), 0);
}

TEST(Crc16Test, MatchesBitwiseComputationForEveryByteAndLongerInput)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(Util::Crc16::Compute(one.data(), 1), BitwiseCrc(one)) << b;
    }
    // As 37 is odd, the pattern runs through all 256 byte values before it repeats.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += char((i * 37 + 11) & 0xFF);
    EXPECT_EQ(Util::Crc16::Compute(text.data(), text.size()), BitwiseCrc(text));
}

TEST(Crc16Test, RunningValueContinuesAcrossChunks)
{
    const std::string text = "The quick brown fox";
    uint16_t running = 0;
    // Splits the 19 characters into 4, 1 and 14, carrying the value on through both update
    // functions.
    Util::Crc16::Update(running, text.data(), 4);
    Util::Crc16::UpdateByte(running, uint8_t(text[4]));
    Util::Crc16::Update(running, text.data() + 5, text.size() - 5);
    EXPECT_EQ(running, Util::Crc16::Compute(text.data(), text.size()));
}

TEST(Crc16Test, ConcurrentFirstUseAgrees)
{
    // Sized before the threads start, so each one writes its own element and nothing reallocates.
    std::vector<uint16_t> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = Util::Crc16::Compute("123456789", 9); });
    for (auto& t : threads)
        t.join();
    for (uint16_t r : results)
        EXPECT_EQ(r, 0xBB3D);
}

} // namespace
