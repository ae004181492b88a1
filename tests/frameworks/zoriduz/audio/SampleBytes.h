#pragma once

// Inline sample-file fixtures: a byte builder for RIFF and FORM layouts and a
// writer into the test's scratch folder.

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace SampleBytes {

// Each append makes its room first: without, GCC 12 loses the vector's size across a chain of
// appends and takes one for a write past the end of the buffer before.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& Text(const char* text)
    {
        const std::size_t length = std::strlen(text);
        Room(length);
        data.insert(data.end(), text, text + length);
        return *this;
    }
    Bytes& Le(uint64_t value, int count)
    {
        Room(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    Bytes& Be(uint64_t value, int count)
    {
        Room(static_cast<std::size_t>(count));
        for (int i = count - 1; i >= 0; --i)
            data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& bytes)
    {
        Room(bytes.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Fill(std::size_t count, uint8_t value)
    {
        Room(count);
        data.insert(data.end(), count, value);
        return *this;
    }
    // A RIFF chunk: code, little-endian size, body, pad byte when odd.
    Bytes& RiffChunk(const char* code, const Bytes& body, bool pad = true)
    {
        Text(code).Le(body.data.size(), 4).Raw(body.data);
        if (pad && (body.data.size() & 1))
            data.push_back(0);
        return *this;
    }
    // A FORM chunk: code, big-endian size, body, pad byte when odd.
    Bytes& FormChunk(const char* code, const Bytes& body)
    {
        Text(code).Be(body.data.size(), 4).Raw(body.data);
        if (body.data.size() & 1)
            data.push_back(0);
        return *this;
    }

private:
    // Grows as the vector would, so long chains stay linear.
    void Room(std::size_t count)
    {
        if (data.capacity() - data.size() < count)
            data.reserve(std::max(data.size() + count, 2 * data.capacity()));
    }
};

// The body of a plain "fmt " chunk.
inline Bytes WavFormat(int tag, int channels, uint32_t rate, int bits)
{
    const int block = channels * ((bits + 7) / 8);
    return Bytes {}.Le(tag, 2).Le(channels, 2).Le(rate, 4).Le(uint64_t(rate) * block, 4).Le(block, 2).Le(bits, 2);
}

// "RIFF", size, "WAVE", then the chunks given.
inline Bytes Riff(const Bytes& chunks)
{
    return Bytes {}.Text("RIFF").Le(chunks.data.size() + 4, 4).Text("WAVE").Raw(chunks.data);
}

// 80-bit extended big-endian bytes of a whole rate.
inline Bytes Extended(uint32_t rate)
{
    int exponent = 31;
    uint32_t mantissa = rate;
    while (!(mantissa & 0x80000000u)) {
        mantissa <<= 1;
        --exponent;
    }
    return Bytes {}.Be(16383 + exponent, 2).Be(mantissa, 4).Be(0, 4);
}

inline Bytes Common(int channels, uint32_t frames, int bits, uint32_t rate)
{
    return Bytes {}.Be(channels, 2).Be(frames, 4).Be(bits, 2).Raw(Extended(rate).data);
}

inline Bytes Form(const char* type, const Bytes& chunks)
{
    return Bytes {}.Text("FORM").Be(chunks.data.size() + 4, 4).Text(type).Raw(chunks.data);
}

inline String Write(const FileTestSupport::ScratchFolder& folder, const std::string& name, const Bytes& bytes)
{
    std::ofstream out(folder.Std(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data.data()), static_cast<std::streamsize>(bytes.data.size()));
    return folder.Str(name);
}

} // namespace SampleBytes
