/*
 * Checks the conversion between note numbers and key names, plus the keyboard helpers that tell
 * white keys from black and shift black keys sideways. Formatting and parsing are first pinned by
 * separate tables, then tied together by a round trip over notes 0 to 127. The remaining tests
 * push both directions and the key offset to the limits of int.
 */
#include "kvbase/util/text/NoteNames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string Std(const String& s)
{
    // Data() may be null for an empty String, and std::string must not be built from a null
    // pointer.
    return s.Data() ? std::string(s.Data(), s.Length()) : std::string();
}

TEST(NoteNamesTest, FormatsNamesWithAndWithoutOctave)
{
    const struct {
        int note;
        const char* withOctave;
        const char* alone;
    } cases[] = {
        {60, "C 4", "C"},
        {61, "C# 4", "C#"},
        {0, "C -1", "C"},
        {127, "G 9", "G"},
        {69, "A 4", "A"},
        {11, "B -1", "B"},
        {12, "C 0", "C"},
        // Out of the MIDI range: still a real key name, octave by floor division.
        {-1, "B -2", "B"},
        {-12, "C -2", "C"},
        {-13, "B -3", "B"},
        {128, "G# 9", "G#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Std(MIDI::FormatNoteName(c.note, true)), c.withOctave) << c.note;
        EXPECT_EQ(Std(MIDI::FormatNoteName(c.note, false)), c.alone) << c.note;
    }
}

TEST(NoteNamesTest, FormatsExtremeNotesWithinTheTable)
{
    // Floor division keeps the key in the table: INT_MIN / 12 rounds down to -178956971, which
    // leaves 4 (E), and the octave is one less.
    EXPECT_EQ(Std(MIDI::FormatNoteName(std::numeric_limits<int>::min(), true)), "E -178956972");
    EXPECT_EQ(Std(MIDI::FormatNoteName(std::numeric_limits<int>::max(), true)), "G 178956969");
}

TEST(NoteNamesTest, ParsesNames)
{
    // Defaults and wrapping show here: an unknown letter reads as C and a missing octave as 0, so
    // "x" gives 12. An accidental wraps inside its octave, so "B#3" is 48, not 60, and "Cb4" is
    // 71.
    const struct {
        const char* text;
        int note;
    } cases[] = {
        {"C4", 60},
        {"c 4", 60},
        {"(C4)", 60},
        {" C . 4 ", 60},
        {"Db-1", 1},
        {"x", 12},
        {"", 12},
        {"Bb3", 58},
        {"B#3", 48},
        {"Cb4", 71},
        {"d\xe2\x99\xad"
         "4",
         61},
        {"F\xe2\x99\xaf"
         "2",
         42},
        {"E#4", 65},
        {"Fb4", 64},
        {"g#", 20},
        {"A4", 69},
        {"a-1", 9},
        {"C\t4", 60},
        {"h4", 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MIDI::ParseNoteName(c.text), c.note) << c.text;
}

TEST(NoteNamesTest, FormattedNamesParseBack)
{
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(MIDI::ParseNoteName(MIDI::FormatNoteName(note, true)), note);
}

TEST(NoteNamesTest, AbsurdOctaveDoesNotOverflow)
{
    EXPECT_EQ(MIDI::ParseNoteName("C2000000000"), std::numeric_limits<int>::max());
    EXPECT_EQ(MIDI::ParseNoteName("C-2000000000"), std::numeric_limits<int>::min());
}

TEST(NoteNamesTest, KeyboardLayout)
{
    const bool white[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    // The outer black keys of each group move apart by the offset, while G#, the middle of three,
    // stays put like the white keys.
    const int shift[12] = {0, -5, 0, 5, 0, 0, -5, 0, 0, 0, 5, 0};
    for (int note = -24; note < 140; ++note) {
        const int pitchClass = ((note % 12) + 12) % 12;
        EXPECT_EQ(MIDI::IsWhiteKey(note), white[pitchClass]) << note;
        EXPECT_EQ(MIDI::BlackKeyOffset(note, 5), shift[pitchClass]) << note;
    }
}

TEST(NoteNamesTest, BlackKeyOffsetOfTheExtremeOffsets)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // -INT_MIN does not fit an int, so the mirrored offset must stop at INT_MAX.
    EXPECT_EQ(MIDI::BlackKeyOffset(61, lowest), highest) << "C# mirrors the offset, saturating";
    EXPECT_EQ(MIDI::BlackKeyOffset(66, highest), -highest);
    EXPECT_EQ(MIDI::BlackKeyOffset(63, lowest), lowest);
    EXPECT_EQ(MIDI::BlackKeyOffset(60, lowest), 0);
}

} // namespace
