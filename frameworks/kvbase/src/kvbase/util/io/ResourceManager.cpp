#include "kvbase/util/io/ResourceManager.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "platform/resource/EmbeddedResource.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

namespace Util {

namespace {

bool Result(const std::vector<uint8_t>& bytes, const uint8_t*& data, size_t& size)
{
    if (bytes.empty()) {
        data = nullptr;
        size = 0;
        return false;
    }
    data = bytes.data();
    size = bytes.size();
    return true;
}

bool NotFound(const uint8_t*& data, size_t& size)
{
    data = nullptr;
    size = 0;
    return false;
}

// Names come from layouts and the override folder: none may climb out of the folder, start at
// the file system's root or carry a NUL that would cut the path short.
bool IsSafeName(const String& name)
{
    const std::string_view text(name.Data(), name.Length());
    if (text.empty() || text.front() == '/' || text.front() == '\\' || text.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of("/\\", start), text.size());
        if (text.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsRegularFile(const String& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(std::string(path.Data(), path.Length())), error);
}

} // namespace

std::pair<std::vector<uint8_t>, uint32_t> ReadWholeFile(const String& path)
{
    File file(path);
    file.Open(File::OpenRead | File::OpenBinary);
    const auto remaining = file.GetBytesRemaining();
    if (!remaining)
        KV_THROW(Exception::FileIO(String("Cannot get file size"), path, Exception::FileIO::UnexpectedError, errno));
    std::vector<uint8_t> bytes(static_cast<size_t>(*remaining));
    if (!bytes.empty())
        file.Read(bytes.data(), bytes.size());
    const uint32_t time = File::GetModificationTime(path).lastModification;
    return {std::move(bytes), time};
}

ResourceManager& ResourceManager::Instance()
{
    static ResourceManager manager;
    return manager;
}

bool ResourceManager::LoadEmbedded(const String& resourceName)
{
    if (Archive())
        return true;
    if (resourceName.IsEmpty())
        return false;
    const auto blob = Platform::Resource::FindEmbedded(std::string(resourceName.Data(), resourceName.Length()));
    if (!blob)
        return false;
    ResourceArchive::Table table;
    if (!ResourceArchive::ParseDirectory(blob->data, blob->size, table))
        return false;
    table_ = std::move(table);
    archive_.store(blob->data, std::memory_order_release);
    return true;
}

void ResourceManager::SetOverride(const checked_value<String>& folder)
{
    override_.enabled = folder.IsValid();
    override_.folder = folder.IsValid() ? *folder : String();
}

std::pair<const uint8_t*, size_t> ResourceManager::Find(const String& name)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    TryFind(name, data, size);
    return {data, size};
}

bool ResourceManager::TryFind(const String& name, const uint8_t*& data, size_t& size)
{
    if (!IsSafeName(name))
        return NotFound(data, size);
    if (override_.enabled && LoadOverride(name, data, size))
        return true;
    return FindEmbedded(name, data, size);
}

bool ResourceManager::FindEmbedded(const String& name, const uint8_t*& data, size_t& size) const
{
    const uint8_t* archive = Archive();
    if (!archive || name.IsEmpty())
        return NotFound(data, size);
    const auto it = table_.find(name);
    if (it == table_.end())
        return NotFound(data, size);
    data = archive + it->second.first;
    size = it->second.second;
    return true;
}

bool ResourceManager::LoadOverride(const String& name, const uint8_t*& data, size_t& size)
{
    if (!IsSafeName(name))
        return NotFound(data, size);
    if (!Dir::Exists(override_.folder))
        return FindEmbedded(name, data, size);
    // Combine joins the texts as they are, so the folder needs its separator.
    const String path = Path::Combine(Path::AsFolder(override_.folder), name);

    // A folder, device or pipe under the name is no override (a pipe would block the read).
    if (!IsRegularFile(path))
        return NotFound(data, size);
    auto cached = override_.cache.find(name);
    if (cached == override_.cache.end()) {
        auto [bytes, time] = ReadWholeFile(path);
        auto& versions = override_.cache[name];
        auto stored = versions.emplace(time, std::move(bytes)).first;
        return Result(stored->second, data, size);
    }

    try {
        const uint32_t time = File::GetModificationTime(path).lastModification;
        auto& versions = cached->second;
        auto known = versions.find(time);
        if (known != versions.end())
            return Result(known->second, data, size);
        auto [bytes, readTime] = ReadWholeFile(path);
        // A version already cached under that time keeps its bytes (and its pointers).
        auto stored = versions.emplace(readTime, std::move(bytes)).first;
        return Result(stored->second, data, size);
    } catch (const Exception::FileIO&) {
        // A file that was removed since it was cached is simply no longer overridden.
        if (!File::Exists(path))
            return NotFound(data, size);
        throw;
    }
}

std::vector<std::pair<String, ResourceManager::Entry>> ResourceManager::ListEmbedded() const
{
    if (!Archive())
        return {};
    return {table_.begin(), table_.end()};
}

} // namespace Util
