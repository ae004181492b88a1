#pragma once

#include <string>

namespace Platform::Os {

// Shared libraries loaded at run time. A name that holds a "/" is a path and
// is made absolute against the current folder before loading; a bare file name
// ("libfoo.so.1") goes through the system loader's search, which never looks in
// the current folder. Any thread; not real-time safe.
class DynamicLibrary {
public:
    // Null when the library is missing or cannot be loaded; nothing is shown.
    static void* Open(const std::string& name);
    // Null for a null handle or a name the library does not export.
    static void* Symbol(void* handle, const std::string& name);
    static void Close(void* handle);
};

} // namespace Platform::Os
