#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform::Resource {

// A read-only blob linked into a binary, with the resource name it was
// registered under. The build (vesk_embed_resources in CMake) links a pointer to
// one record per blob into the binary's "vesk_resources" section.
struct Registration {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

struct Blob {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The blob registered under name (ASCII letters match without regard to case)
// in the binary this code is linked into; nothing when there is none. The bytes
// stay mapped until the process ends. Hidden from the dynamic linker, so that a
// library's call is never bound to a program's copy that sees other blobs.
// Any thread; real-time safe.
__attribute__((visibility("hidden"))) std::optional<Blob> FindEmbedded(const std::string& name);

} // namespace Platform::Resource
