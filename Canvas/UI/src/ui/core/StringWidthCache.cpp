#include "ui/core/StringWidthCache.h"

namespace UI {

StringWidthCache::Key StringWidthCache::MakeKey(const String& text, const FontDescription& description)
{
    // The font key leaves out kerning and the fallback face, which both change widths.
    return {std::string(text.CStr(), text.Length()), description.GetKey(), description.kerning,
            std::string(description.fallbackFaceName.CStr(), description.fallbackFaceName.Length())};
}

std::optional<int> StringWidthCache::Lookup(const String& text, const FontDescription& description)
{
    const auto found = entries_.find(MakeKey(text, description));
    if (found == entries_.end())
        return std::nullopt;
    ++found->second.uses;
    return found->second.width;
}

void StringWidthCache::Store(const String& text, const FontDescription& description, int width)
{
    if (text.IsEmpty() || (description.filePath.IsEmpty() && description.systemRenderer == 0))
        return;
    entries_[MakeKey(text, description)] = {width, 0};
}

} // namespace UI
