// Writes the shipped LFO wavetables into a folder, in the wavetable file layout (magic
// 0xFFF7AB1E, frame size at byte 8, little-endian floats from byte 24, the waves one after the
// other). The random tables come from fixed seeds, so every build writes the same bytes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the file is written in memory order");

namespace {

constexpr uint32_t kMagic = 0xFFF7AB1Eu;
constexpr uint32_t kFrameSize = 2048;

// Phase 0 .. 1 (exclusive) of sample i of a wave.
double Phase(uint32_t i)
{
    return double(i) / kFrameSize;
}

// -1 .. 1 from the generator's raw output: the same on every standard library.
float Uniform(std::mt19937& random)
{
    return float(double(random()) / 4294967295.0 * 2.0 - 1.0);
}

std::vector<float> Sine()
{
    std::vector<float> wave(kFrameSize);
    for (uint32_t i = 0; i < kFrameSize; ++i)
        wave[i] = float(std::sin(2.0 * std::numbers::pi * i / kFrameSize));
    return wave;
}

std::vector<float> Of(const std::function<float(double)>& shape)
{
    std::vector<float> wave(kFrameSize);
    for (uint32_t i = 0; i < kFrameSize; ++i)
        wave[i] = shape(Phase(i));
    return wave;
}

// Held random levels, steps of equal length.
std::vector<float> Steps(uint32_t seed, uint32_t steps)
{
    std::mt19937 random(seed);
    std::vector<float> levels(steps);
    for (float& level : levels)
        level = Uniform(random);
    std::vector<float> wave(kFrameSize);
    for (uint32_t i = 0; i < kFrameSize; ++i)
        wave[i] = levels[uint64_t(i) * steps / kFrameSize];
    return wave;
}

std::vector<float> Noise(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<float> wave(kFrameSize);
    for (float& v : wave)
        v = Uniform(random);
    return wave;
}

// Eight pulses from a square (half high) down to a sixteenth high.
std::vector<float> PulseWidths()
{
    std::vector<float> waves;
    for (uint32_t k = 0; k < 8; ++k) {
        const double duty = 0.5 - 0.0625 * k;
        const std::vector<float> wave = Of([duty](double p) { return p < duty ? 1.0f : -1.0f; });
        waves.insert(waves.end(), wave.begin(), wave.end());
    }
    return waves;
}

bool Write(const std::filesystem::path& file, const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes(24 + 4 * samples.size(), 0);
    auto put = [&bytes](size_t at, const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        std::copy(p, p + size, bytes.begin() + std::ptrdiff_t(at));
    };
    put(0, &kMagic, 4);
    put(8, &kFrameSize, 4);
    put(24, samples.data(), 4 * samples.size());
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const struct {
        const char* name;
        std::vector<float> samples;
    } tables[] = {
        {"Analog/Sines.wavetable", Sine()},
        {"Analog/Sample & Hold.wavetable", Steps(0x5EEDu, 16)},
        {"Analog/Pulse Width.wavetable", PulseWidths()},
        {"Vesk 1/Sine.wavetable", Sine()},
        {"Vesk 1/Square.wavetable", Of([](double p) { return p < 0.5 ? 1.0f : -1.0f; })},
        {"Vesk 1/Triangle.wavetable", Of([](double p) { return float(1.0 - 4.0 * std::abs(p - 0.5)); })},
        {"Vesk 1/Saw up.wavetable", Of([](double p) { return float(2.0 * p - 1.0); })},
        {"Vesk 1/Saw down.wavetable", Of([](double p) { return float(1.0 - 2.0 * p); })},
        {"Vesk 1/Noise.wavetable", Noise(0x0015Eu)},
    };
    for (const auto& table : tables)
        if (!Write(folder / table.name, table.samples))
            return 1;
    return 0;
}
