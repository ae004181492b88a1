#include "ui/core/TextImageCache.h"

#include "ui/core/DIBits.h"

namespace UI {

namespace {

std::string Bytes(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

} // namespace

std::shared_ptr<DIBits> TextImageCache::Lookup(const Window* window, uint32_t fontKey, const String& text,
                                               uint32_t color) const
{
    const auto byWindow = windows_.find(window);
    if (byWindow == windows_.end())
        return nullptr;
    const auto byFont = byWindow->second.find(fontKey);
    if (byFont == byWindow->second.end())
        return nullptr;
    const auto image = byFont->second.find({Bytes(text), color});
    return image == byFont->second.end() ? nullptr : image->second;
}

void TextImageCache::Store(const Window* window, uint32_t fontKey, const String& text, uint32_t color,
                           std::shared_ptr<DIBits> image)
{
    windows_[window][fontKey][{Bytes(text), color}] = std::move(image);
}

} // namespace UI
