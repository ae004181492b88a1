/*
 * Remembers how wide a text came out in a given font, so that it need not be measured again. The
 * widths sit in an ordered map, and a hash index beside it points at the map's nodes: Lookup goes
 * through the index, while Store adds to the map first and then to the index. When the estimated
 * size passes the grow limit, RemoveLowest drops the lightest entries. With a folder, construction
 * loads the saved file and destruction saves it. The file holds the font files' times ahead of the
 * widths, so that one stale time stops the reading before a width is taken.
 */
#include "ui/core/StringWidthCache.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/FileStream.h"
#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace UI {

namespace {

// The fewest bytes a font file and an entry take in the file: what a count must leave room for.
constexpr uint64_t kMinFontFileBytes = 4 + 4;
// The sum is 38 bytes: three empty strings and no face index, since an entry may lack one.
constexpr uint64_t kMinEntryBytes = 4 + 1 + 4 + 4 + 4 + 3 * 4 + 5 + 4;

std::string Bytes(const String& text)
{
    return std::string(text.CStr(), text.Length());
}
std::string_view View(const String& text)
{
    // Borrows the String's buffer, so the view holds only while that String lives unchanged.
    return std::string_view(text.CStr(), text.Length());
}
String Text(const std::string& bytes)
{
    return String(bytes.data(), bytes.size());
}

// A count larger than the bytes left could hold is a damaged file.
bool Fits(Util::DataStream& stream, uint32_t count, uint64_t each)
{
    // With 100 bytes left and 38 for each, 100 / 38 gives 2, so a count of 3 is refused before the
    // loop starts.
    return count <= stream.GetRemaining() / each;
}

} // namespace

StringWidthCache::StringWidthCache(const String& folder) : folder_(folder)
{
    Load();
}

StringWidthCache::~StringWidthCache()
{
    Save();
}

// The field order is a contract: MakeKeyView and ViewOf repeat it, and Write picks the fields by
// position.
StringWidthCache::Key StringWidthCache::MakeKey(const String& text, const FontDescription& d)
{
    // The fallback face stays in the key: two fallbacks give the same text different widths.
    return {Bytes(text),
            {d.faceIndex, Bytes(d.faceName), Bytes(d.fallbackFaceName), std::bit_cast<uint32_t>(d.size),
             d.systemRenderer, d.antiAlias, d.hinting, d.forceAutoHinter, d.kerning, d.bold, d.italic, d.underline}};
}

// The result points into the text and the description, so it must not outlive either. The size
// goes in by its bits, which makes 0.0 and -0.0 different keys.
StringWidthCache::KeyView StringWidthCache::MakeKeyView(const String& text, const FontDescription& d)
{
    return {View(text),
            {d.faceIndex, View(d.faceName), View(d.fallbackFaceName), std::bit_cast<uint32_t>(d.size), d.systemRenderer,
             d.antiAlias, d.hinting, d.forceAutoHinter, d.kerning, d.bold, d.italic, d.underline}};
}

// Lets a stored key pass through the same HashOf as a lookup's borrowed key; the index works only
// if both give the same number.
StringWidthCache::KeyView StringWidthCache::ViewOf(const Key& key)
{
    const auto& [index, face, fallback, size, system, antiAlias, hinting, autoHinter, kerning, bold, italic,
                 underline] = key.second;
    return {key.first,
            {index, face, fallback, size, system, antiAlias, hinting, autoHinter, kerning, bold, italic, underline}};
}

size_t StringWidthCache::HashOf(const KeyView& key)
{
    // The text and the font's numbers; the names only by their lengths, which keeps the hash to
    // one pass over the text. Fonts that differ in a name alone share a chain, which the full
    // comparison tells apart.
    const auto& [index, face, fallback, size, system, antiAlias, hinting, autoHinter, kerning, bold, italic,
                 underline] = key.font;
    // The hash lives in memory alone and Write leaves it out, so the mixing can change without a
    // new file version.
    size_t hash = std::hash<std::string_view>()(key.text);
    const auto mix = [&hash](size_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); };
    // The two lengths take separate halves: names of 5 and 3 bytes give 5 in the upper half and 3
    // in the lower. Shifts by 32 here and below need a 64-bit size_t.
    mix(face.size() << 32 | fallback.size());
    // Keeps a missing index apart from index 0: none gives 0, index 0 gives 1, and -1 gives
    // 4294967296 because the addition is done in 64 bits.
    mix(index ? static_cast<uint32_t>(*index) + 1ull : 0ull);
    mix(size);
    mix(static_cast<uint32_t>(system) ^ static_cast<size_t>(static_cast<uint32_t>(antiAlias)) << 32);
    // The hinting fills the lower half and the flags the upper one, a bit each: kerning and bold
    // alone make 2 + 4 = 6 there.
    mix(static_cast<uint32_t>(hinting) ^ (static_cast<size_t>(autoHinter) | size_t {kerning} << 1 | size_t {bold} << 2 |
                                          size_t {italic} << 3 | size_t {underline} << 4)
                                             << 32);
    return hash;
}

// Call it once for each new map node. Erase takes out a single index pair, so a second pair would
// be left pointing at a dead node.
void StringWidthCache::AddToIndex(Entries::iterator place)
{
    index_.emplace(HashOf(ViewOf(place->first)), place);
}

void StringWidthCache::Erase(Entries::iterator place)
{
    // The hash comes from the key inside the node, so it must be computed before the node is
    // erased.
    const size_t hash = HashOf(ViewOf(place->first));
    // Entries with equal hashes share this chain, so the right pair is found by its iterator and
    // not by the hash alone.
    for (auto at = index_.find(hash); at != index_.end() && at->first == hash; ++at)
        if (at->second == place) {
            index_.erase(at);
            // Erasing made this iterator invalid, so the loop may not step on.
            break;
        }
    entries_.erase(place);
}

namespace {

// Compares the text first and the font second, as the pair's own operator does; the map's order
// depends on both agreeing. It is a template because a free function cannot name the class's
// private key types.
template <typename Key, typename View> int CompareKey(const Key& key, const View& view)
{
    if (const int c = std::string_view(key.first).compare(view.text); c != 0)
        return c;
    const auto& [index, face, fallback, size, system, antiAlias, hinting, autoHinter, kerning, bold, italic,
                 underline] = key.second;
    // Rebuilds the stored font as a tuple of views, so that comparing copies no names.
    const typename std::remove_cvref_t<decltype(view.font)> font {index,
                                                                  std::string_view(face),
                                                                  std::string_view(fallback),
                                                                  size,
                                                                  system,
                                                                  antiAlias,
                                                                  hinting,
                                                                  autoHinter,
                                                                  kerning,
                                                                  bold,
                                                                  italic,
                                                                  underline};
    return font < view.font ? -1 : view.font < font ? 1 : 0;
}

} // namespace

bool StringWidthCache::KeyLess::operator()(const KeyView& a, const Key& b) const
{
    // The arguments are swapped, so the sign is too: the view is less when the key compares
    // greater.
    return CompareKey(b, a) > 0;
}

bool StringWidthCache::KeyLess::operator()(const Key& a, const KeyView& b) const
{
    return CompareKey(a, b) < 0;
}

// True for a font with neither a file path nor system renderer 1, as with an empty path and
// renderer 0.
bool StringWidthCache::Skipped(const FontDescription& description)
{
    return description.filePath.IsEmpty() && description.systemRenderer != 1;
}

std::optional<int> StringWidthCache::Lookup(const String& text, const FontDescription& description)
{
    const KeyView key = MakeKeyView(text, description);
    const size_t hash = HashOf(key);
    // Equal hashes lie next to one another.
    for (auto at = index_.find(hash); at != index_.end() && at->first == hash; ++at) {
        Entry& entry = at->second->second;
        if (CompareKey(at->second->first, key) == 0) {
            // Hits feed the weight in RemoveLowest, so a width that is looked up often outlasts
            // one that is not.
            ++entry.hits;
            return entry.width;
        }
    }
    return std::nullopt;
}

void StringWidthCache::Store(const String& text, const FontDescription& description, int width)
{
    if (Skipped(description) || text.IsEmpty())
        return;
    // An existing entry keeps its first width, as try_emplace does not overwrite. A new one starts
    // with no hits.
    const auto [place, added] = entries_.try_emplace(MakeKey(text, description), Entry {width, 0});
    if (!added) {
        ++place->second.hits;
        return;
    }
    AddToIndex(place);
    RegisterFontFile(description);
    // At 72 bytes an entry, 14563 entries come to 1048536 and stay; the next makes 1048608, over
    // the limit of 1048576, and 7281 entries go. The one just added has no hits and may be among
    // them, so its iterator must not be used afterwards.
    if (entries_.size() * kEntryBytes > kGrowLimit)
        RemoveLowest(kGrowLimit / 2 / kEntryBytes);
}

void StringWidthCache::RemoveLowest(size_t count)
{
    // A count above the number of entries removes nothing, while an equal count empties the cache.
    if (count == 0 || entries_.size() < count)
        return;
    struct Ranked {
        uint32_t weight;
        size_t keyRank;
        decltype(entries_)::iterator place;
    };
    std::vector<Ranked> order;
    order.reserve(entries_.size());
    for (auto place = entries_.begin(); place != entries_.end(); ++place) {
        // A width of 49 used 3 times weighs 50 * 3 = 150. An unused entry weighs 0 however wide it
        // is, and the added 1 lets a used entry of width 0 weigh something.
        const uint32_t weight = (static_cast<uint32_t>(place->second.width) + 1u) * place->second.hits;
        // The map is walked in key order, so the number of entries ranked so far is this one's key
        // rank.
        order.push_back({weight, order.size(), place});
    }
    // Entries of one weight go in key order (a rank, not a stable sort: libstdc++'s warns under clang).
    std::sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.keyRank < b.keyRank;
    });
    // The collected iterators stay good throughout, since erasing from a map invalidates only the
    // erased element's.
    for (size_t i = 0; i < count; ++i)
        Erase(order[i].place);
}

// Gives 0 for a file that is missing or cannot be asked. A file missing both when registered and
// when checked therefore counts as unchanged.
int32_t StringWidthCache::FontFileTime(const String& nativePath)
{
    try {
        if (Util::File::Exists(nativePath))
            return static_cast<int32_t>(Util::File::GetModificationTime(nativePath).lastModification);
    } catch (const ::Exception::Base&) {
    }
    return 0;
}

void StringWidthCache::RegisterFontFile(const FontDescription& description)
{
    // A system renderer font may pass Skipped without a path, and then there is no file to watch.
    if (Skipped(description) || description.filePath.IsEmpty())
        return;
    const String path = Util::Path::ToNative(description.filePath);
    // The time from the first sight of the file is kept. A file replaced while the program runs is
    // thus noticed at the next load, when the saved time no longer matches.
    if (fontFiles_.count(path) == 0)
        fontFiles_[path] = FontFileTime(path);
}

bool StringWidthCache::ValidateFontFiles()
{
    for (const auto& [path, time] : fontFiles_) {
        if (FontFileTime(path) != time) {
            // The loop's references die with this clear, so the function must return at once.
            fontFiles_.clear();
            return false;
        }
    }
    return true;
}

void StringWidthCache::Read(Util::DataStream& stream)
{
    // An exception from the toolkit or a failed allocation ends the reading here and does not
    // reach the caller.
    try {
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        uint32_t magic = 0;
        uint32_t version = 0;
        stream >> magic >> version;
        // Checked before the font table is cleared, so a foreign or older file changes nothing.
        if (magic != kMagic || version != kVersion)
            return;
        fontFiles_.clear();
        uint32_t fontCount = 0;
        stream >> fontCount;
        if (!Fits(stream, fontCount, kMinFontFileBytes))
            return;
        for (uint32_t i = 0; i < fontCount; ++i) {
            String path;
            int32_t time = 0;
            stream.ReadString(path);
            stream >> time;
            fontFiles_[path] = time;
        }
        // The entries do not say which file they were measured with, so one changed file costs all
        // the saved widths.
        if (!ValidateFontFiles())
            return;
        uint32_t entryCount = 0;
        stream >> entryCount;
        if (!Fits(stream, entryCount, kMinEntryBytes))
            return;
        for (uint32_t i = 0; i < entryCount; ++i) {
            String text;
            FontDescription d;
            unsigned char hasIndex = 0;
            stream.ReadString(text);
            // The index follows only when this byte is not 0. Write lays the fields out in the
            // same order, so a change here needs the same change there.
            stream >> hasIndex;
            if (hasIndex != 0)
                d.faceIndex = stream.ReadValue(int32_t());
            stream.ReadString(d.faceName);
            stream.ReadString(d.fallbackFaceName);
            stream >> d.size >> d.systemRenderer >> d.antiAlias >> d.hinting;
            stream >> d.forceAutoHinter >> d.kerning >> d.bold >> d.italic >> d.underline;
            int32_t width = 0;
            stream >> width;
            // A width from the file replaces one already held and sets its hits back to 0. The
            // node stays in place then, so only a new entry needs an index pair.
            const auto [place, added] = entries_.insert_or_assign(MakeKey(text, d), Entry {width, 0});
            if (added)
                AddToIndex(place);
        }
    } catch (const ::Exception::Base&) {
    } catch (const std::bad_alloc&) {
    }
}

void StringWidthCache::Write(Util::DataStream& stream) const
{
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    stream << kMagic << kVersion << static_cast<uint32_t>(fontFiles_.size());
    for (const auto& [path, time] : fontFiles_) {
        stream.WriteString(path);
        stream << time;
    }
    stream << static_cast<uint32_t>(entries_.size());
    for (const auto& [key, entry] : entries_) {
        const auto& f = key.second;
        stream.WriteString(Text(key.first));
        stream << static_cast<unsigned char>(std::get<0>(f).has_value() ? 1 : 0);
        if (std::get<0>(f))
            stream << *std::get<0>(f);
        stream.WriteString(Text(std::get<1>(f)));
        stream.WriteString(Text(std::get<2>(f)));
        // Turns the stored bits back into the same float, so Read builds an equal key.
        stream << std::bit_cast<float>(std::get<3>(f)) << std::get<4>(f) << std::get<5>(f) << std::get<6>(f);
        stream << std::get<7>(f) << std::get<8>(f) << std::get<9>(f) << std::get<10>(f) << std::get<11>(f);
        // Hits are not saved, so each entry read back starts at 0 and has to earn its place again.
        stream << entry.width;
    }
}

void StringWidthCache::Load()
{
    if (!IsPersistent())
        return;
    const String folder = Util::Path::AsFolder(folder_);
    const String path = Util::Path::Combine(folder, kFileName);
    // No folder or file yet is the normal first start: the cache just begins empty.
    if (!Util::Dir::Exists(folder) || !Util::File::Exists(path))
        return;
    try {
        Util::File file(path);
        file.Open(Util::File::OpenRead | Util::File::OpenBinary);
        Util::ByteStream stream(file.ReadRemaining());
        if (stream.GetSize() != 0)
            Read(stream);
    } catch (const ::Exception::Base&) {
    } catch (const std::bad_alloc&) {
    }
}

void StringWidthCache::Save()
{
    if (!IsPersistent())
        return;
    // Keeps the heaviest entries that fit the save limit.
    const size_t keep = kSaveLimit / kEntryBytes;
    // 524288 / 72 leaves room for 7281 entries, so 7300 lose 19. The trimming is done on the live
    // cache, not on a copy.
    if (entries_.size() > keep)
        RemoveLowest(entries_.size() - keep);
    const String folder = Util::Path::AsFolder(folder_);
    const String path = Util::Path::Combine(folder, kFileName);
    const String written = path + ".new";
    try {
        if (!Util::Dir::Exists(folder))
            Util::Dir::Create(folder, true);
        // The contents are built in memory first, so a failure while writing them out leaves no
        // half-made file.
        Util::ByteStream stream;
        Write(stream);
        {
            Util::File file(written);
            file.Open(Util::File::OpenWrite | Util::File::OpenTruncate | Util::File::OpenBinary);
            file.Write(stream.GetBytes().data(), stream.GetBytes().size());
            file.Close();
        }
        // A save cut short leaves the old file whole.
        Util::File::Move(written, path);
    } catch (const ::Exception::Base&) {
        // Clears away the partial new file; the old one was never opened for writing.
        Util::File(written).Remove(false);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace UI
