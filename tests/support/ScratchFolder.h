#pragma once

// A fresh folder of this test process's own under VESK_TEST_TMP (or /tmp), removed at the end;
// with an override, the resource manager reads from it while it lives.

#include "kvbase/util/io/ResourceManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct ScratchFolder {
    explicit ScratchFolder(const std::string& tag, bool asOverride = false) : override_(asOverride)
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        path = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / (tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        if (override_)
            Util::ResourceManager::Instance().SetOverride(String(path.string().c_str()));
    }
    ~ScratchFolder()
    {
        if (override_)
            Util::ResourceManager::Instance().SetOverride({});
        std::filesystem::remove_all(path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path path;

private:
    bool override_;
};
