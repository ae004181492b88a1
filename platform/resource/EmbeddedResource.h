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

#if VESK_SHARED_LIBS
// In a tree of shared libraries (the test trees) the blobs of a program cannot be found through
// a section of the platform library's own, so each registers itself as its program starts; the
// plug-in library keeps these symbols to itself, so its blobs and registry stay its own.
#define VESK_RESOURCE_VISIBILITY __attribute__((visibility("default")))
VESK_RESOURCE_VISIBILITY void RegisterEmbedded(const Registration* record);
#else
#define VESK_RESOURCE_VISIBILITY __attribute__((visibility("hidden")))
#endif

// The blob registered under name (ASCII letters match without regard to case)
// in the binary this code is linked into; nothing when there is none. The bytes
// stay mapped until the process ends. Hidden from the dynamic linker, so that a
// library's call is never bound to a program's copy that sees other blobs.
// Any thread; real-time safe.
VESK_RESOURCE_VISIBILITY std::optional<Blob> FindEmbedded(const std::string& name);

} // namespace Platform::Resource
