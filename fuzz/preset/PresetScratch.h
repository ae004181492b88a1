#pragma once

// One scratch file per fuzz process (the preset files read and write paths), and the load every
// preset target makes of it.

#include "kvbase/util/Exception.h"
#include "kvbase/util/text/String.h"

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

// A preset file either loads or refuses with one of the preset errors (an old
// synthesizer state that ends early fails as a stream error); anything else escapes.
template <typename File> bool TryLoad(File& file, const std::string& path)
{
    try {
        file.Load(String(path.c_str()));
        return true;
    } catch (const Util::Exception::FileIO&) {
    } catch (const Preset::Exception::Parse&) {
    } catch (const Preset::Exception::Value&) {
    } catch (const Util::Exception::DataStreamIO&) {
    }
    return false;
}

} // namespace PresetFuzz
