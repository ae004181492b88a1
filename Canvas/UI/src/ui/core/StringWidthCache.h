#pragma once

#include "kvbase/util/String.h"
#include "ui/core/FontDescription.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace UI {

// Measured string widths shared by the canvas's fonts. Kept in memory; its file
// "stringCache.dat" belongs to the design tools. UI thread only.
class StringWidthCache {
public:
    StringWidthCache() = default;
    explicit StringWidthCache(int argument) : argument_(argument), hasArgument_(true) {}
    bool HasArgument() const { return hasArgument_; }
    int GetArgument() const { return argument_; }

    // A hit counts a use of the entry.
    std::optional<int> Lookup(const String& text, const FontDescription& description);
    // Keeps only non-empty texts of fonts with a file path or the system renderer.
    void Store(const String& text, const FontDescription& description, int width);
    size_t GetSize() const { return entries_.size(); }

private:
    using Key = std::tuple<std::string, uint32_t, bool, std::string>;
    struct Entry {
        int width = 0;
        unsigned uses = 0;
    };
    static Key MakeKey(const String& text, const FontDescription& description);

    int argument_ = 0;
    bool hasArgument_ = false;
    std::map<Key, Entry> entries_;
};

} // namespace UI
