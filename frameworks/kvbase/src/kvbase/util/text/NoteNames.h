#pragma once

#include "kvbase/util/text/String.h"

namespace MIDI {

// Note names for readouts and note entry; MIDI note numbers, 60 is middle C ("C 4").
// All of these are pure functions: any thread, real-time safe except for the String results.

// "C", "C#", ... "B" (sharps only); with the octave " %1" is appended: 60 "C 4", 0 "C -1".
String FormatNoteName(int note, bool withOctave);

// Reads a name such as "C4", "c# 3", "Db-1", "(B♭2)"; a name it does not know counts as C and a
// missing octave as 0, so "" and "x" give 12.
int ParseNoteName(const String& text);

bool IsWhiteKey(int note);

// Shift of a black key against the middle of its gap on a drawn keyboard: -offset for C# and F#,
// +offset for D# and A#, 0 for every other key.
int BlackKeyOffset(int note, int offset);

} // namespace MIDI
