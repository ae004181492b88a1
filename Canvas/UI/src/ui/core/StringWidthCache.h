#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/FontDescription.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace Util {
class DataStream;
}

namespace UI {

// Measured string widths shared by the canvas's fonts, weighed by width and use and kept
// to about 1 MiB. A cache made with a folder starts from its "stringCache.dat" and writes
// it back when destroyed; a changed font file discards the saved widths. UI thread only.
class StringWidthCache {
public:
    static constexpr uint32_t kMagic = 0x34134132u;
    static constexpr uint32_t kVersion = 3;
    static constexpr uint32_t kEntryBytes = 72; // per entry in the size estimate
    static constexpr uint32_t kGrowLimit = 1024 * 1024;
    static constexpr uint32_t kSaveLimit = 512 * 1024;
    static constexpr const char* kFileName = "stringCache.dat";

    // Memory only.
    StringWidthCache() = default;
    // Persistent; an empty folder is memory only.
    explicit StringWidthCache(const String& folder);
    ~StringWidthCache();
    StringWidthCache(const StringWidthCache&) = delete;
    StringWidthCache& operator=(const StringWidthCache&) = delete;

    // A hit counts a use of the entry.
    std::optional<int> Lookup(const String& text, const FontDescription& description);
    // Keeps only non-empty texts of fonts with a file path or the system renderer; a
    // repeated store counts a use and keeps the first width.
    void Store(const String& text, const FontDescription& description, int width);
    size_t GetSize() const { return entries_.size(); }
    const String& GetFolder() const { return folder_; }
    bool IsPersistent() const { return !folder_.IsEmpty(); }

    // The file's contents: Read replaces the font table and adds the entries it finds,
    // stopping quietly at the first fault (what was read stays).
    void Read(Util::DataStream& stream);
    void Write(Util::DataStream& stream) const;
    // Trims to the save limit and writes the file beside the old one, then renames it over.
    void Save();

private:
    // Face index, family, fallback family, size (its bits: a strict order even for a NaN read
    // from a file), the three integers, the five flags.
    using FontKey = std::tuple<std::optional<int32_t>, std::string, std::string, uint32_t, int32_t, int32_t, int32_t,
                               bool, bool, bool, bool, bool>;
    using Key = std::pair<std::string, FontKey>;
    // The same fields over borrowed texts: a lookup finds its entry without copying the text.
    using FontKeyView = std::tuple<std::optional<int32_t>, std::string_view, std::string_view, uint32_t, int32_t,
                                   int32_t, int32_t, bool, bool, bool, bool, bool>;
    struct KeyView {
        std::string_view text;
        FontKeyView font;
    };
    // Keys in the order of Key's own comparison, with views compared the same way.
    struct KeyLess {
        using is_transparent = void;
        bool operator()(const Key& a, const Key& b) const { return a < b; }
        bool operator()(const KeyView& a, const Key& b) const;
        bool operator()(const Key& a, const KeyView& b) const;
    };
    struct Entry {
        int32_t width = 0;
        uint32_t hits = 0;
    };
    using Entries = std::map<Key, Entry, KeyLess>;
    static Key MakeKey(const String& text, const FontDescription& description);
    static KeyView MakeKeyView(const String& text, const FontDescription& description);
    static KeyView ViewOf(const Key& key);
    static size_t HashOf(const KeyView& key);
    // Every change to the entries goes through these two, which keep the index in step.
    void AddToIndex(Entries::iterator place);
    void Erase(Entries::iterator place);
    static bool Skipped(const FontDescription& description);
    static int32_t FontFileTime(const String& nativePath);
    void RemoveLowest(size_t count);
    void RegisterFontFile(const FontDescription& description);
    bool ValidateFontFiles();
    void Load();

    String folder_;
    Entries entries_;
    // The entries by a hash of their key: a lookup costs one hash of the text and one comparison
    // instead of a comparison of the text at every level of the map. Map nodes never move.
    std::unordered_multimap<size_t, Entries::iterator> index_;
    std::map<String, int32_t> fontFiles_;
};

} // namespace UI
