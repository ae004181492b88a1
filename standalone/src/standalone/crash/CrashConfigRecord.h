#pragma once

// One record of the crash configuration file the crash reporter reads: the key, a line feed, the
// value's length in decimal, a line feed, the value's bytes (line feeds allowed), a line feed.
// Written with write(2) and a stack buffer only, so the crash helper can use it anywhere.

#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace CrashConfig {

inline bool WriteAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written <= 0)
            return false;
        bytes += written;
        count -= size_t(written);
    }
    return true;
}

// True only when every byte of the record was written.
inline bool WriteRecord(int fd, const char* key, const char* value, size_t valueLength)
{
    char length[24];
    size_t at = sizeof length;
    length[--at] = '\n';
    size_t n = valueLength;
    do {
        length[--at] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    length[--at] = '\n';
    return WriteAll(fd, key, std::strlen(key)) && WriteAll(fd, length + at, sizeof length - at) &&
           WriteAll(fd, value, valueLength) && WriteAll(fd, "\n", 1);
}

inline bool WriteRecord(int fd, const char* key, const char* value)
{
    return WriteRecord(fd, key, value, std::strlen(value));
}

} // namespace CrashConfig
