#include "platform/resource/EmbeddedResource.h"

// The linker bounds the record pointers of every blob linked into this binary. Weak, so
// that a binary without blobs links and finds nothing; hidden, so that each
// binary (the plug-in library, a program) sees only its own records.
extern "C" {
extern const Platform::Resource::Registration* const __start_vesk_resources[]
    __attribute__((weak, visibility("hidden")));
extern const Platform::Resource::Registration* const __stop_vesk_resources[]
    __attribute__((weak, visibility("hidden")));
}

namespace Platform::Resource {

namespace {

// Resource names compare as the system's resource table does: ASCII letters without case.
bool SameName(const char* a, const char* b)
{
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}

std::optional<Blob> FindIn(const Registration* const* first, const Registration* const* last, const std::string& name)
{
    if (!first || !last)
        return std::nullopt;
    for (const Registration* const* it = first; it < last; ++it) {
        const Registration* record = *it;
        if (record && record->name && SameName(record->name, name.c_str()) && record->end >= record->begin)
            return Blob {record->begin, size_t(record->end - record->begin)};
    }
    return std::nullopt;
}

#if VESK_SHARED_LIBS
// Filled before main (or while a library loads), read afterwards; constant-initialised, so a
// registration from another library's start-up never finds it unbuilt.
constexpr size_t kMaxRegistered = 256;
const Registration* registered[kMaxRegistered] = {};
size_t registeredCount = 0;
#endif

} // namespace

#if VESK_SHARED_LIBS
void RegisterEmbedded(const Registration* record)
{
    if (registeredCount < kMaxRegistered)
        registered[registeredCount++] = record;
}
#endif

std::optional<Blob> FindEmbedded(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    if (auto blob = FindIn(__start_vesk_resources, __stop_vesk_resources, name))
        return blob;
#if VESK_SHARED_LIBS
    return FindIn(registered, registered + registeredCount, name);
#else
    return std::nullopt;
#endif
}

} // namespace Platform::Resource
