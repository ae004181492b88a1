#include "kvbase/util/io/UniqueFileName.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/vecmath/Rng.h"

#include "platform/os/ProcessFacts.h"

#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace Util::Path {

namespace {

// Paths that searches of this process created: the only files reclaim may delete.
class CreatedPaths {
public:
    void Add(const String& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(Key(path));
    }
    bool Contains(const String& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_.count(Key(path)) != 0;
    }

private:
    static std::string Key(const String& path)
    {
        const String canonical = Util::Path::ToCanonical(path);
        return canonical.Data() ? std::string(canonical.Data(), canonical.Length()) : std::string();
    }
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
};

CreatedPaths& Created()
{
    static CreatedPaths paths;
    return paths;
}

// Searches started in the same second, here or in another process, must not share a sequence.
uint32_t SuffixSeed()
{
    try {
        return std::random_device {}();
    } catch (...) {
        const uint64_t ticks = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        return uint32_t(ticks ^ (ticks >> 32)) ^ (Platform::Os::CurrentProcessId() * 2654435761u);
    }
}

// True when this call created the file; never replaces an existing one.
bool CreateExclusive(const String& path)
{
    Util::File file(path);
    try {
        file.Open(Util::File::OpenWrite | Util::File::OpenCreateNew);
    } catch (const Util::Exception::FileIO&) {
        return false;
    }
    Created().Add(path);
    try {
        file.Close();
    } catch (const Util::Exception::FileIO&) {
    }
    return true;
}

bool Reclaim(const String& path)
{
    if (!Created().Contains(path))
        return false;
    try {
        Util::File(path).Remove(true);
    } catch (const Util::Exception::FileIO&) {
        return false;
    }
    return CreateExclusive(path);
}

} // namespace

String MakeUniquePath(const String& wantedPath, bool reclaim, uint32_t maxAttempts, bool randomSuffix)
{
    try {
        const String folder = GetParentFolder(wantedPath);
        const String baseName = GetBaseName(wantedPath);
        const String extension = GetExtension(wantedPath);
        Util::Rng rng(SuffixSeed());

        for (uint32_t attempt = 0;; ++attempt) {
            String suffix("");
            if (randomSuffix)
                suffix = String("%1").ArgUInt(rng.Next() % 0xFFFF, 16);
            else if (attempt > 0)
                suffix = String(" %1").ArgUInt(attempt + 1);

            // Joined, not substituted, so that a "%" in the name stays as it is.
            const String candidate = Combine(folder, baseName + suffix + "." + extension);
            if (CreateExclusive(candidate))
                return candidate;
            if (reclaim && File::Exists(candidate) && Reclaim(candidate))
                return candidate;
            if (attempt + 1 >= maxAttempts)
                return String();
        }
    } catch (...) {
        return String();
    }
}

} // namespace Util::Path
