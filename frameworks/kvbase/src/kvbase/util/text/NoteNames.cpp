/*
 * Translates between note numbers and note names and answers layout questions about piano keys.
 * Formatting, IsWhiteKey and BlackKeyOffset all start from PitchClass, which reduces a note to 0
 * to 11. Parsing goes the other way: it cleans the text, splits it into name and octave, looks the
 * name up and puts the number together again.
 */
#include "kvbase/util/text/NoteNames.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace MIDI {

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Pitch class and octave with floor division, so that notes below 0 still name a real key.
int PitchClass(int note)
{
    // The second step lifts negative remainders: -1 % 12 is -1, which becomes 11, a B.
    return ((note % 12) + 12) % 12;
}
int Octave(int note)
{
    // Taking the pitch class off first makes the division exact, also below 0: -1 gives (-1 - 11)
    // / 12 - 1 = -2, and 61 gives 60 / 12 - 1 = 4. The 64-bit step keeps the subtraction from
    // overflowing near the smallest int.
    return int((int64_t(note) - PitchClass(note)) / 12 - 1);
}

// Names must be in lower case, because ParseNoteName lowers its input before comparing.
struct NamedClass {
    const char* name;
    int pitchClass;
};

// "♯" and "♭" are U+266F and U+266D in UTF-8.
const NamedClass kNamedClasses[] = {
    {"c", 0},  {"c#", 1},  {"c\xe2\x99\xaf", 1},  {"db", 1},  {"d\xe2\x99\xad", 1},
    {"d", 2},  {"d#", 3},  {"d\xe2\x99\xaf", 3},  {"eb", 3},  {"e\xe2\x99\xad", 3},
    {"e", 4},  {"e#", 5},  {"e\xe2\x99\xaf", 5},  {"fb", 4},  {"f\xe2\x99\xad", 4},
    {"f", 5},  {"f#", 6},  {"f\xe2\x99\xaf", 6},  {"gb", 6},  {"g\xe2\x99\xad", 6},
    {"g", 7},  {"g#", 8},  {"g\xe2\x99\xaf", 8},  {"ab", 8},  {"a\xe2\x99\xad", 8},
    {"a", 9},  {"a#", 10}, {"a\xe2\x99\xaf", 10}, {"bb", 10}, {"b\xe2\x99\xad", 10},
    {"b", 11}, {"b#", 0},  {"b\xe2\x99\xaf", 0},  {"cb", 11}, {"c\xe2\x99\xad", 11},
};

} // namespace

String FormatNoteName(int note, bool withOctave)
{
    String name(kNoteNames[PitchClass(note)]);
    if (!withOctave)
        return name;
    return name + String(" %1").ArgInt(Octave(note));
}

int ParseNoteName(const String& text)
{
    std::string cleaned;
    const String simplified = text.ToLower().Simplified().Trimmed();
    for (unsigned i = 0; i < simplified.Length(); ++i) {
        const char c = simplified.Data()[i];
        if (c != ' ' && c != '.' && c != '(' && c != ')')
            cleaned += c;
    }

    size_t split = 0;
    // The name ends at the first digit or '-', so "db-1" splits into "db" and "-1", which gives 1
    // - 12 + 12 = 1.
    while (split < cleaned.size() && !(cleaned[split] >= '0' && cleaned[split] <= '9') && cleaned[split] != '-')
        ++split;
    const std::string name = cleaned.substr(0, split);
    const std::string octaveText = cleaned.substr(split);

    int octave = 0;
    // An octave that does not parse as a whole, as in "c4x", counts as 0.
    if (!octaveText.empty())
        octave = String(octaveText.c_str(), static_cast<unsigned>(octaveText.size())).ToInt(10).ValueOr(0);

    int pitchClass = 0;
    for (const NamedClass& named : kNamedClasses) {
        if (name == named.name) {
            pitchClass = named.pitchClass;
            break;
        }
    }
    // Clamped so that an absurd octave cannot overflow.
    const int64_t note = int64_t(pitchClass) + 12 * int64_t(octave) + 12;
    return int(std::clamp<int64_t>(note, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsWhiteKey(int note)
{
    switch (PitchClass(note)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return false;
    default:
        return true;
    }
}

int BlackKeyOffset(int note, int offset)
{
    switch (PitchClass(note)) {
    case 1:
    case 6:
        // The smallest int has no positive counterpart, so its negation is held at the largest
        // int.
        return offset == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -offset;
    case 3:
    case 10:
        return offset;
    default:
        return 0;
    }
}

} // namespace MIDI
