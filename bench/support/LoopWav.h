#pragma once

// The benchmark loop as a sample file: three periods of it as a mono 32-bit float WAV file in
// the temporary folder, so a looping pool plays well inside the data.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Bench {

inline std::string WriteLoopWav(const std::vector<float>& loop, uint32_t rate, const char* fileName)
{
    std::vector<float> x;
    for (int pass = 0; pass < 3; ++pass)
        x.insert(x.end(), loop.begin(), loop.end());
    const auto put = [](std::ofstream& f, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.put(char(v >> (8 * i) & 0xFF));
    };
    const std::string path = (std::filesystem::temp_directory_path() / fileName).string();
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = uint32_t(x.size() * 4);
    f << "RIFF";
    put(f, 36 + bytes, 4);
    f << "WAVEfmt ";
    put(f, 16, 4), put(f, 3, 2), put(f, 1, 2), put(f, rate, 4), put(f, rate * 4, 4);
    put(f, 4, 2), put(f, 32, 2);
    f << "data";
    put(f, bytes, 4);
    f.write(reinterpret_cast<const char*>(x.data()), std::streamsize(bytes));
    return path;
}

} // namespace Bench
