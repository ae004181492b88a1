/*
 * Turns typed patch names into names fit for a folder and shortens texts to a width without
 * splitting a UTF-8 character. ValidSequence decides for both what a character is:
 * MakeStorablePatchName drops the bytes it refuses, and Utf8CharLength steps over them one at a
 * time. Nothing is kept between calls.
 */
#include "vesk/panels/PatchNames.h"

#include <cstring>
#include <string>

namespace UI {

namespace {

constexpr const char kIllegal[] = "<>:\"/\\|?*";
constexpr unsigned kMaxNameBytes = 200;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of a well-formed UTF-8 sequence at `at`, 0 when it is not one (overlong forms,
// surrogates and values above U+10FFFF included).
unsigned ValidSequence(const unsigned char* s, unsigned length, unsigned at)
{
    const unsigned char c = s[at];
    if (c < 0x80)
        return 1;
    unsigned need = 0;
    // Limits for the second byte only; later ones may be anything from 80 to BF. E0 and F0 raise
    // the lower limit against overlong forms, ED lowers the upper one against surrogates, and F4
    // against values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // The sum is the index of the last byte needed. In a text of 3 bytes, a three-byte lead at 0
    // gives 2 and fits, while one at 1 gives 3 and is cut off.
    if (at + need >= length)
        return 0;
    if (s[at + 1] < low || s[at + 1] > high)
        return 0;
    for (unsigned i = 2; i <= need; ++i)
        if (!IsContinuation(s[at + i]))
            return 0;
    return need + 1;
}

} // namespace

String IllegalPatchNameCharacterList()
{
    String list;
    for (size_t i = 0; kIllegal[i] != 0; ++i) {
        if (i != 0)
            list.AppendChar(' ');
        list.AppendChar(kIllegal[i]);
    }
    return list;
}

bool RemoveIllegalPatchNameCharacters(String& text)
{
    std::string kept;
    bool dropped = false;
    const char* bytes = text.CStr();
    for (unsigned i = 0; i < text.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Zero is excluded before strchr, which would otherwise find the terminator of the list
        // and report a match.
        if ((c >= 1 && c <= 31) || (c != 0 && std::strchr(kIllegal, c) != nullptr)) {
            dropped = true;
            continue;
        }
        kept.push_back(static_cast<char>(c));
    }
    if (dropped)
        text = String(kept.c_str(), static_cast<unsigned>(kept.size()));
    return dropped;
}

unsigned Utf8CharLength(const char* text, unsigned length, unsigned at)
{
    const unsigned n = ValidSequence(reinterpret_cast<const unsigned char*>(text), length, at);
    return n == 0 ? 1 : n;
}

String MakeStorablePatchName(const String& typed)
{
    String text = typed;
    RemoveIllegalPatchNameCharacters(text);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.CStr());
    std::string valid;
    for (unsigned i = 0; i < text.Length();) {
        const unsigned n = ValidSequence(s, text.Length(), i);
        if (n == 0 || s[i] == 0) {
            ++i;
            continue;
        }
        // Tested before appending, so the cut falls between characters: with 199 bytes kept, a
        // two-byte character ends the name at 199.
        if (valid.size() + n > kMaxNameBytes)
            break;
        valid.append(reinterpret_cast<const char*>(s + i), n);
        i += n;
    }
    // A folder name may not end in a dot or blank; a dot-only name is no name. The control
    // characters are gone already, so a blank is a space.
    while (!valid.empty() && (valid.back() == '.' || valid.back() == ' '))
        valid.pop_back();
    valid.erase(0, valid.find_first_not_of(' ') == std::string::npos ? valid.size() : valid.find_first_not_of(' '));
    return String(valid.c_str(), static_cast<unsigned>(valid.size()));
}

String ElideToWidth(const String& text, int maxWidth, const std::function<int(const String&)>& measure)
{
    if (measure(text) < maxWidth)
        return text;
    const String ellipsis("...");
    const char* bytes = text.CStr();
    unsigned end = 0;
    while (end < text.Length()) {
        const unsigned next = end + Utf8CharLength(bytes, text.Length(), end);
        // If not even the first character fits, the result is the bare dots, however narrow the
        // width.
        if (measure(text.Left(next) + ellipsis) >= maxWidth)
            break;
        end = next;
    }
    return text.Left(end) + ellipsis;
}

} // namespace UI
