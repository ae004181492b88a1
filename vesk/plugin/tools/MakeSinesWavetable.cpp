// Writes the default LFO wavetable: one sine frame in the wavetable file layout
// (magic 0xFFF7AB1E, frame size at byte 8, little-endian floats from byte 24).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

// The lambda put copies numbers byte for byte, so a big-endian build would store each integer and
// float reversed.
static_assert(std::endian::native == std::endian::little, "the file is written in memory order");

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    constexpr uint32_t kMagic = 0xFFF7AB1Eu;
    constexpr uint32_t kFrameSize = 2048;
    // 24 header bytes plus 2048 floats make 8216 bytes. Header bytes that put doesn't write stay
    // zero, and put checks no bounds, so offsets must fit this size.
    std::vector<uint8_t> bytes(24 + 4 * kFrameSize, 0);
    auto put = [&bytes](size_t at, const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        std::copy(p, p + size, bytes.begin() + std::ptrdiff_t(at));
    };
    put(0, &kMagic, 4);
    put(8, &kFrameSize, 4);
    for (uint32_t i = 0; i < kFrameSize; ++i) {
        // One full cycle without its end point: sample 512 is the peak of 1, and sample 2048 would
        // repeat sample 0, so the frame loops without a doubled sample.
        const float v = float(std::sin(2.0 * std::numbers::pi * i / kFrameSize));
        put(24 + 4 * size_t(i), &v, 4);
    }

    const std::filesystem::path out(argv[1]);
    std::error_code error;
    // The error code is deliberately unread: if the folder can't be made, the stream fails to
    // open, and the test after the write reports it.
    std::filesystem::create_directories(out.parent_path(), error);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
