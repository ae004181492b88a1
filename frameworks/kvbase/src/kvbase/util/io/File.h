#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Util {

// A file: a path and a C-library stream with 64-bit positions. Every
// operation that cannot be done completely throws Util::Exception::FileIO.
// One thread at a time uses a File; nothing here is real-time safe.
class File {
public:
    enum OpenFlag : uint32_t {
        OpenBinary = 1, // the default; accepted for clarity
        OpenRead = 2,
        OpenWrite = 4,
        OpenReadWrite = 8, // keeps the contents unless OpenTruncate is given
        OpenAppend = 16,
        OpenTruncate = 32,
        OpenText = 64, // no line-end translation on this system
        OpenCreateNew = 128,
    };

    // The C-library mode text and open(2) flags of a mode word.
    struct Mode {
        const char* text;
        int flags;
    };
    static Mode BuildMode(uint32_t openFlags);

    // Seconds since 1970-01-01 UTC, low 32 bits.
    struct FileTimes {
        uint32_t lastAccess;
        uint32_t lastModification;
    };

    explicit File(const String& path);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Open(uint32_t openFlags);
    void Close();
    void Seek(int64_t position);
    checked_value<int64_t> Tell() const;
    bool IsAtEnd() const;
    void Read(void* buffer, std::size_t count);
    void Write(const void* buffer, std::size_t count);
    checked_value<uint64_t> GetSize() const;
    checked_value<uint64_t> GetBytesRemaining() const;
    std::vector<uint8_t> ReadRemaining();
    void Remove(bool throwOnFailure);

    const String& GetPath() const { return path_; }
    bool IsOpen() const { return open_; }
    uint32_t GetOpenFlags() const { return openFlags_; }

    // Any thread.
    static bool Move(const String& from, const String& to);
    static bool Exists(const String& path);
    static bool IsReadable(const String& path);
    static bool IsWritable(const String& path);
    static FileTimes GetModificationTime(const String& path);

private:
    String path_;
    std::FILE* stream_ = nullptr;
    uint32_t openFlags_ = 0;
    bool open_ = false;
};

} // namespace Util
