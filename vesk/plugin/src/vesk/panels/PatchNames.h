#pragma once

#include "kvbase/util/text/String.h"

#include <functional>

namespace UI {

// The printable characters a patch name may not hold, as the "Illegal Characters" message lists
// them: each but the last followed by a blank.
String IllegalPatchNameCharacterList();
// Drops the nine printable illegal characters and every code from 1 to 31 (tab included),
// copying all other bytes in order. True, with the text replaced, when anything was dropped.
bool RemoveIllegalPatchNameCharacters(String& text);
// A name the library can store as a folder: trimmed, illegal characters and invalid UTF-8
// dropped, trailing dots and blanks cut, at most 200 bytes ending on a whole character. Empty
// when nothing storable is left ("." and ".." included).
String MakeStorablePatchName(const String& typed);

// Bytes of the UTF-8 character starting at text[at], 1 for a byte that starts none.
unsigned Utf8CharLength(const char* text, unsigned length, unsigned at);

// The text whole when measure(text) < maxWidth, else the longest prefix, whole characters at a
// time, such that prefix + next character + "..." measures below maxWidth, then "...".
String ElideToWidth(const String& text, int maxWidth, const std::function<int(const String&)>& measure);

} // namespace UI
