/*
 * Checks a cache of text widths keyed by the text and its font description, both in memory and
 * through its file. A cache made with a folder loads stringCache.dat from there and saves it again
 * when destroyed, so the file cases use inner scopes to force a save before they read the bytes or
 * open a second cache. The cases on keys and on halving use a cache without a folder. The weight
 * of an entry, raised by lookups, decides what is dropped when there are too many.
 */
#include "ui/core/StringWidthCache.h"

#include "kvbase/util/io/ByteStream.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A cache folder of its own (not yet made) and a stand-in font file whose time the cache records.
struct CacheFixture : ::testing::Test {
    ScratchFolder scratch {"string-width-cache"};
    std::filesystem::path folderPath = scratch.path / "deep" / "cache";
    String folder {(folderPath.string() + "/").c_str()};
    std::filesystem::path facePath = scratch.path / "face.ttf";

    void SetUp() override
    {
        scratch.Put("face.ttf", {1, 2, 3});
        // A fixed time rather than the clock's, so that a later change of one second is certain to
        // differ from what was saved.
        SetFaceTime(1000000);
    }
    void SetFaceTime(time_t seconds) const
    {
        const utimbuf times {seconds, seconds};
        ASSERT_EQ(::utime(facePath.c_str(), &times), 0);
    }
    // The file path matters: a description with neither a file nor the system renderer is not
    // stored.
    UI::FontDescription Face(float size = 11.0f) const
    {
        UI::FontDescription d("Sans", size, 1);
        d.filePath = facePath.c_str();
        return d;
    }
    // A missing file gives an empty vector and no failure, so callers check the size before they
    // index.
    std::vector<uint8_t> FileBytes() const
    {
        std::ifstream in(folderPath / "stringCache.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void PutFile(const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(folderPath);
        std::ofstream(folderPath / "stringCache.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(CacheFixture, SavedWidthsComeBackFromTheFileMadeInMissingFolders)
{
    {
        UI::StringWidthCache cache(folder);
        cache.Store("Cutoff", Face(), 42);
        UI::FontDescription indexed = Face(14.0f);
        indexed.faceIndex = 2;
        indexed.bold = true;
        cache.Store("Cutoff", indexed, 57);
    }
    // The inner cache has been destroyed by now, so its file is complete. Bytes 4 to 7 hold the
    // version, 3, low byte first.
    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t> {0x32, 0x41, 0x13, 0x34, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(std::filesystem::exists(folderPath / "stringCache.dat.new"));

    UI::StringWidthCache loaded(folder);
    EXPECT_EQ(loaded.GetSize(), 2u);
    EXPECT_EQ(loaded.Lookup("Cutoff", Face()), 42);
    UI::FontDescription indexed = Face(14.0f);
    indexed.faceIndex = 2;
    indexed.bold = true;
    EXPECT_EQ(loaded.Lookup("Cutoff", indexed), 57);
    // Only the face index differs now, and an absent index must not match the stored 2.
    indexed.faceIndex = std::nullopt;
    EXPECT_EQ(loaded.Lookup("Cutoff", indexed), std::nullopt);
}

TEST_F(CacheFixture, AnOtherVersionOrAChangedFontFileLoadsNothing)
{
    {
        UI::StringWidthCache cache(folder);
        cache.Store("Cutoff", Face(), 42);
    }
    std::vector<uint8_t> older = FileBytes();
    // Lowers the version from 3 to 2 and leaves the entry itself intact, so that only the version
    // can be the reason for loading nothing.
    older[4] = 2;
    PutFile(older);
    EXPECT_EQ(UI::StringWidthCache(folder).GetSize(), 0u); // its save writes a file without entries

    {
        // The temporary above has replaced the file with one that has no entries, so it is filled
        // again before the font's time is changed.
        UI::StringWidthCache cache(folder);
        cache.Store("Cutoff", Face(), 42);
    }
    SetFaceTime(1000001);
    UI::StringWidthCache touched(folder);
    EXPECT_EQ(touched.GetSize(), 0u);
    EXPECT_EQ(touched.Lookup("Cutoff", Face()), std::nullopt);
}

TEST_F(CacheFixture, DamagedFilesKeepWhatWasReadBeforeTheFault)
{
    {
        UI::StringWidthCache cache(folder);
        cache.Store("A", Face(), 5);
        cache.Store("B", Face(), 6);
    }
    const std::vector<uint8_t> whole = FileBytes();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t entries;
    };
    std::vector<uint8_t> hugeCount = whole;
    // The entry count follows the header, the one-file table and its time.
    const size_t countAt = 12 + 4 + facePath.string().size() + 4;
    // Sets the top byte of the count, so 2 becomes 0x7F000002. Nothing may be taken from such a
    // file, although both entries are still in it.
    hugeCount[countAt + 3] = 0x7f;
    // A missing last byte spoils only the second entry, so the first stays. A cut after 6 bytes
    // falls inside the version.
    const std::vector<Case> cases = {
        {"whole", whole, 2},
        {"last byte cut", std::vector<uint8_t>(whole.begin(), whole.end() - 1), 1},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 6), 0},
        {"empty", {}, 0},
        {"entry count beyond the bytes left", hugeCount, 0},
    };
    for (const Case& c : cases) {
        // The face file still has the time recorded at the save, so no entry is lost here for a
        // changed font.
        UI::StringWidthCache cache;
        Util::ByteStream stream(c.bytes.data(), c.bytes.size());
        cache.Read(stream);
        EXPECT_EQ(cache.GetSize(), c.entries) << c.name;
    }
}

TEST_F(CacheFixture, WhatIsCachedAndWhichDescriptionsShareAnEntry)
{
    UI::StringWidthCache cache;
    UI::FontDescription byName("Sans", 11.0f, 1);
    cache.Store("x", byName, 3);
    EXPECT_EQ(cache.GetSize(), 0u); // no file and not the system renderer
    byName.systemRenderer = 1;
    cache.Store("x", byName, 3);
    // An empty text is not stored, so the count stays at the one entry for "x".
    cache.Store("", Face(), 3);
    EXPECT_EQ(cache.GetSize(), 1u);

    cache.Store("Gain", Face(), 20);
    cache.Store("Gain", Face(), 99);
    EXPECT_EQ(cache.Lookup("Gain", Face()), 20); // the first width stays
    cache.Store("Gain", Face(12.0f), 22);
    UI::FontDescription otherFallback = Face();
    otherFallback.fallbackFaceName = "Serif";
    cache.Store("Gain", otherFallback, 21);
    // The four are "x", then "Gain" at size 11, at size 12 and with the other fallback; the second
    // store of "Gain" added none.
    EXPECT_EQ(cache.GetSize(), 4u);
    EXPECT_EQ(cache.Lookup("Gain", otherFallback), 21);
    // The file path is not part of the key: another path with the same names and sizes finds the
    // same width.
    UI::FontDescription otherFile = Face();
    otherFile.filePath = "/elsewhere/face.ttf";
    EXPECT_EQ(cache.Lookup("Gain", otherFile), 20);
}

// A lookup compares its text and font in place with the stored keys: every stored text is found
// among its neighbours in the order (prefixes, bytes above 0x7F, other sizes), and nothing else.
TEST_F(CacheFixture, LookupsFindEachTextAmongItsNeighbours)
{
    UI::StringWidthCache cache;
    // Bytes above 0x7F are negative where char is signed, so an order kept one way and searched
    // the other would miss the text with \xC3.
    const char* const texts[] = {"Gain", "Gai", "Gain 2", "gain", "G\xC3\xA4in", "Z", "Gain\x7F"};
    int width = 10;
    for (const char* text : texts) {
        cache.Store(text, Face(), width);
        // The two sizes lie 100 apart, so "Gain" has 10 and 110, "Gai" 11 and 111, and a hit on
        // the wrong entry shows in the width.
        cache.Store(text, Face(12.0f), width + 100);
        ++width;
    }
    width = 10;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cache.Lookup(text, Face()), width);
        EXPECT_EQ(cache.Lookup(text, Face(12.0f)), width + 100);
        EXPECT_EQ(cache.Lookup(text, Face(13.0f)), std::nullopt);
        ++width;
    }
    // Near misses: beginnings of stored texts, one of them cut inside a character, and one text
    // that differs in its last digit.
    for (const char* text : {"G", "Ga", "Gain ", "Gain 3", "G\xC3"})
        EXPECT_EQ(cache.Lookup(text, Face()), std::nullopt) << text;
}

// Descriptions of one text that differ in a single field, names of one length among them, are
// each their own entry, and each finds only its own width.
TEST_F(CacheFixture, EachFieldOfTheFontTellsEntriesApart)
{
    // Entry 0 stays as it is; each of the others changes one field of it.
    std::vector<UI::FontDescription> fonts(13, Face());
    fonts[1].faceName = "Mono"; // the same length as "Sans"
    fonts[2].fallbackFaceName = "Mono";
    fonts[3].faceIndex = 0;
    fonts[4].faceIndex = -1;
    fonts[5].size = -11.0f;
    fonts[6].antiAlias = 0;
    fonts[7].hinting = 1;
    // Flipped rather than set, so the case does not depend on the default.
    fonts[8].kerning = !fonts[8].kerning;
    fonts[9].bold = true;
    fonts[10].underline = true;
    fonts[11].systemRenderer = 1;
    fonts[12].forceAutoHinter = true;
    UI::StringWidthCache cache;
    for (size_t i = 0; i < fonts.size(); ++i)
        cache.Store("Gain", fonts[i], static_cast<int>(10 + i));
    EXPECT_EQ(cache.GetSize(), fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i)
        EXPECT_EQ(cache.Lookup("Gain", fonts[i]), static_cast<int>(10 + i)) << i;
}

// The save keeps the 7281 heaviest entries: a full cache one over the limit loses one entry,
// the lightest.
TEST_F(CacheFixture, SavingOneEntryOverTheLimitDropsOnlyTheLightest)
{
    constexpr int kCount = 7282;
    {
        UI::StringWidthCache cache(folder);
        for (int i = 0; i < kCount; ++i) {
            const String text(std::to_string(i).c_str());
            cache.Store(text, Face(), 10);
            // One lookup each makes all the others heavier than 1234, which is left as the one to
            // drop.
            if (i != 1234)
                cache.Lookup(text, Face());
        }
        ASSERT_EQ(cache.GetSize(), size_t(kCount));
    }
    UI::StringWidthCache loaded(folder);
    EXPECT_EQ(loaded.GetSize(), size_t(kCount - 1));
    EXPECT_EQ(loaded.Lookup("1234", Face()), std::nullopt);
    EXPECT_EQ(loaded.Lookup("1235", Face()), 10);
}

TEST_F(CacheFixture, GrowingPastTheLimitHalvesTheCache)
{
    UI::StringWidthCache cache;
    for (int i = 0; i < 14563; ++i)
        cache.Store(String(std::to_string(i).c_str()), Face(), 1);
    EXPECT_EQ(cache.GetSize(), 14563u);
    // The lookup has to come before the next store, because that store halves the cache and weighs
    // the entries.
    cache.Lookup("0", Face());
    cache.Store("last", Face(), 1);
    // 14563 entries and the new one make 14564, of which 7281 go.
    EXPECT_EQ(cache.GetSize(), 7283u);
    EXPECT_EQ(cache.Lookup("0", Face()), 1); // the one entry with a hit stays
}

TEST_F(CacheFixture, EntriesOfOneWeightAreDroppedInKeyOrder)
{
    // Texts of one length, so that key order is number order; the last store halves the cache.
    constexpr int kCount = 14564;
    UI::StringWidthCache cache;
    for (int i = 0; i < kCount; ++i)
        cache.Store(String(std::to_string(10000 + i).c_str()), Face(), 1);
    // Taken from the cache rather than written out as a number. With 7283 kept, the texts for i
    // from 0 to 7280 are gone and those from 7281 on are found.
    const size_t kept = cache.GetSize();
    // Without this, a cache that dropped nothing would pass the loop below.
    ASSERT_LT(kept, size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(cache.Lookup(String(std::to_string(10000 + i).c_str()), Face()).has_value(), i >= kCount - int(kept))
            << i;
}

} // namespace
