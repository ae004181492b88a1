#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/io/ResourceArchive.h"
#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Util {

// The reader of the resource archive linked into this binary, with an optional
// override folder whose files are used in place of the embedded ones and read
// again when they change. Returned bytes stay valid until the process ends and
// must not be changed or freed.
//
// Threads: once LoadEmbedded has returned, embedded lookups may come from any
// thread (real-time safe, nothing is copied). SetOverride and every lookup while
// the override is enabled belong to the UI thread.
class ResourceManager : private boost::noncopyable {
public:
    using Entry = ResourceArchive::Entry;

    // The process's manager, created on first use.
    static ResourceManager& Instance();

    // An empty manager; the program uses Instance.
    ResourceManager() = default;

    // Registers the archive linked in under resourceName (matched without regard
    // to case). Once an archive is loaded, true at once: the first one stays.
    // False when there is no such blob or its directory does not fit it.
    // Start-up thread, before any lookup.
    bool LoadEmbedded(const String& resourceName);

    // With a folder, the override is enabled with it; without one, disabled.
    void SetOverride(const checked_value<String>& folder);
    bool IsOverrideEnabled() const { return override_.enabled; }
    // The override folder, empty while the override is disabled.
    String GetOverrideFolder() const { return override_.folder; }

    // The override file when the override is enabled and has it, else the
    // embedded entry; (null, 0) when neither has the name. Names with a ".."
    // part, a leading "/" or "\\", or a NUL are refused: (null, 0).
    std::pair<const uint8_t*, size_t> Find(const String& name);
    bool TryFind(const String& name, const uint8_t*& data, size_t& size);
    // The embedded table alone.
    bool FindEmbedded(const String& name, const uint8_t*& data, size_t& size) const;
    // The lookup through the override folder; an empty file, or anything but a
    // regular file, counts as missing.
    bool LoadOverride(const String& name, const uint8_t*& data, size_t& size);
    // The embedded table in name order.
    std::vector<std::pair<String, Entry>> ListEmbedded() const;

private:
    struct Override {
        String folder;
        bool enabled = false;
        // Every version ever read, by modification time, so earlier pointers stay valid.
        std::map<String, std::map<uint32_t, std::vector<uint8_t>>> cache;
    };

    const uint8_t* Archive() const { return archive_.load(std::memory_order_acquire); }

    std::atomic<const uint8_t*> archive_ {nullptr};
    ResourceArchive::Table table_;
    Override override_;
};

// A whole file's bytes and its modification time (seconds, low 32 bits).
// Throws Util::Exception::FileIO when it cannot be opened or read, or
// "Cannot get file size" (code 7) when its size cannot be determined.
std::pair<std::vector<uint8_t>, uint32_t> ReadWholeFile(const String& path);

} // namespace Util
