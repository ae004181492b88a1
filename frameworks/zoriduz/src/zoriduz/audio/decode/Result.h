#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

namespace Velmar::Decode {

// Outcome of opening a sample file: code and, for failures, a message.
struct Result {
    enum Code : int32_t {
        Ok = 0,
        ReadError = 1,   // the file could not be opened or read
        FormatError = 2, // the content is not acceptable
    };

    int32_t code = Ok;
    String message;

    bool IsOk() const { return code == Ok; }
};

// Written to a read's error integer, besides the errno values of Velmar::File.
enum ReadErrorCode : int32_t {
    BeyondData = 0x08FF7000,
    StartBeyondEnd = 0x08FF7001,
    StartNotInData = 0x08FF7002,
    ShortRead = 0x08FF7003,
};

// Four-character chunk code, in file byte order.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

} // namespace Velmar::Decode
