#pragma once

// Scratch folders, environment and current-folder overrides for the path, file
// and stream tests.

#include "kvbase/util/text/String.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace FileTestSupport {

// A fresh folder under $VESK_TEST_TMP named after the running test (and numbered from the
// second on), removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* root = std::getenv("VESK_TEST_TMP");
        std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path().string();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid());
        // A second folder in the same test (a scratch HOME beside a folder of samples) must not
        // wipe the first when it is made, nor take it along when it goes.
        static int made = 0;
        if (made++ > 0)
            name.append("-").append(std::to_string(made));
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = base / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        path_ = std::filesystem::canonical(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Get() const { return path_; }
    std::string Std(const std::string& relative = std::string()) const
    {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }
    String Str(const std::string& relative = std::string()) const { return String(Std(relative).c_str()); }

private:
    std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Changes the current folder until the end of the scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Std(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

} // namespace FileTestSupport
