#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <cstddef>
#include <cstdint>

namespace Velmar {

// A binary file with its own lock, 64-bit size and a logical position it keeps
// itself, so that several readers and writers can share it. Only regular files
// are opened (a FIFO or device named like a sample never blocks an open or a
// read). Operations never throw: they answer false and report errno through
// the error output when one is given.
// Any thread; every operation takes the file's lock. Not real-time safe.
class File {
public:
    enum OpenFlags : uint32_t {
        OpenRead = 0x01,
        OpenWrite = 0x02,
        OpenReadWrite = 0x04,
        OpenAppend = 0x08,
        OpenTruncate = 0x10,
        OpenText = 0x20,
    };

    struct Span {
        const void* data;
        std::size_t count;
    };

    File(const String& path, bool* opened, uint32_t openFlags, int* error);
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads exactly count bytes at the position given, else at the logical position.
    virtual bool Read(std::size_t count, void* destination, const uint64_t* position, int* error);
    // Writes at the end of the file.
    virtual bool Write(std::size_t count, const void* source, int* error);
    virtual bool WriteAt(Span source, uint64_t position, int* error);
    // offset receives the size before the write, where the bytes land.
    virtual bool Append(std::size_t count, const void* source, uint64_t* offset, int* error);
    // Grows the file by count bytes; oldSize receives where the new space begins.
    virtual bool Extend(uint64_t count, uint64_t* oldSize);
    virtual bool SetSize(uint64_t size);

    bool Open(uint32_t openFlags, int* error);
    bool Seek(uint64_t position);
    bool Close();
    String GetPath() const;
    uint64_t GetSize() const;
    // The logical position: where the next read without a position starts.
    uint64_t GetPosition() const;
    bool IsOpen() const;

private:
    bool WriteLocked(std::size_t count, const void* source, int* error);
    bool WriteAllAt(const void* source, std::size_t count, uint64_t position, int* error);

    mutable Atomic::CriticalSection lock_;
    String path_;
    bool append_ = false;
    uint64_t size_ = 0;
    // Kept here rather than asked of the descriptor: every access is a pread or pwrite.
    uint64_t position_ = 0;
    int fd_ = -1;
};

} // namespace Velmar
