/*
 * Looks a name up in a map of weak references and decodes the PNG only when no earlier image is
 * still held elsewhere.
 */
#include "ui/controls/ImageResource.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <map>

namespace UI {

namespace {

std::map<String, std::weak_ptr<DIBits>>& Cache()
{
    static std::map<String, std::weak_ptr<DIBits>> cache;
    return cache;
}

} // namespace

std::shared_ptr<DIBits> GetImageResource(const String& name)
{
    auto& cache = Cache();
    const auto entry = cache.find(name);
    if (entry != cache.end()) {
        if (std::shared_ptr<DIBits> live = entry->second.lock())
            return live;
        cache.erase(entry);
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Util::ResourceManager::Instance().TryFind(name, data, size))
        return nullptr;
    std::shared_ptr<DIBits> image = DecodePng(data, size);
    // A failed decode stores an empty weak pointer, which cannot be locked, so the next request
    // tries again.
    cache[name] = image;
    return image;
}

} // namespace UI
