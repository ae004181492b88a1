#pragma once

// One scratch file per fuzz process: the preset file reads and writes paths.

#include "kvbase/util/String.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace PresetFuzz {

inline std::string ScratchPath(const char* name)
{
    const char* root = std::getenv("VESK_TEST_TMP");
    std::string folder = root && *root ? root : "/tmp";
    return folder + "/" + name + "-" + std::to_string(::getpid()) + ".xml";
}

inline bool WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

inline std::string ReadBytes(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

} // namespace PresetFuzz
