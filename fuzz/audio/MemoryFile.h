/*
 * Copies the bytes in, then builds a path that works only while the object lives and holds the
 * descriptor open.
 */
#pragma once

// The fuzz input as a file without touching the disk: a memfd, named through /proc.

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("sample", MFD_CLOEXEC))
    {
        if (fd_ < 0)
            std::abort();
        // A write may be short, so each pass continues from done.
        for (size_t done = 0; done < size;) {
            const ssize_t put = ::write(fd_, data + done, size - done);
            if (put <= 0)
                std::abort();
            done += static_cast<size_t>(put);
        }
        // Opening this name starts at offset 0, so no rewind is needed.
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    // A copy would close fd_ twice.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    String Path() const { return String(path_.c_str()); }

private:
    int fd_;
    std::string path_;
};
