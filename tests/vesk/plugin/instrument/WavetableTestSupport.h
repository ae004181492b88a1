#pragma once

// Wavetables for the generator tests, built in memory, and the bytes of wavetable files.

#include "vesk/instrument/Wavetable.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace WavetableTest {

// waveforms x frameSize samples, value(waveform, i).
inline std::shared_ptr<Instrument::Wavetable> Make(uint32_t frameSize, uint32_t waveforms, float rate,
                                                   const std::function<float(uint32_t, uint32_t)>& value)
{
    std::vector<float> data(size_t(frameSize) * waveforms);
    for (uint32_t w = 0; w < waveforms; ++w)
        for (uint32_t i = 0; i < frameSize; ++i)
            data[size_t(w) * frameSize + i] = value(w, i);
    auto sample = std::make_shared<Instrument::Sample>(data.size(), 1, rate);
    sample->SetInterleaved(data.data());
    auto table = std::make_shared<Instrument::Wavetable>(frameSize, rate);
    table->SetSample(sample, true);
    return table;
}

inline std::shared_ptr<Instrument::Wavetable> Sine(float rate, uint32_t frameSize = 256)
{
    return Make(frameSize, 1, rate,
                [frameSize](uint32_t, uint32_t i) { return float(std::sin(2.0 * std::numbers::pi * i / frameSize)); });
}

inline std::shared_ptr<Instrument::Wavetable> Constant(float rate, float level)
{
    return Make(64, 1, rate, [level](uint32_t, uint32_t) { return level; });
}

// A file: the magic, the frame size at byte 8, then the floats from byte 24.
inline std::vector<uint8_t> FileBytes(uint32_t magic, uint32_t frameSize, const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes(24 + 4 * samples.size(), 0);
    for (int b = 0; b < 4; ++b) {
        bytes[size_t(b)] = uint8_t(magic >> (8 * b));
        bytes[size_t(8 + b)] = uint8_t(frameSize >> (8 * b));
    }
    if (!samples.empty())
        std::memcpy(bytes.data() + 24, samples.data(), 4 * samples.size());
    return bytes;
}

// Writes a one-frame sine as "Analog/Sines.wavetable" under folder, the element's
// default table, and answers the folder as the element's resolver gives it.
inline std::string WriteDefaultTableFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "Analog");
    std::vector<float> sine(256);
    for (uint32_t i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2.0 * std::numbers::pi * i / 256.0));
    const std::vector<uint8_t> bytes = FileBytes(0xFFF7AB1Eu, 256, sine);
    std::ofstream(folder / "Analog/Sines.wavetable", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return folder.string() + "/";
}

} // namespace WavetableTest
