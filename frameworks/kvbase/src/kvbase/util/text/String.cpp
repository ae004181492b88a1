/*
 * Implements a byte string over a shared, reference-counted buffer, with wide-text conversion,
 * searching, editing, and number formatting and parsing. Methods that build a result fill a fresh
 * buffer from WithLength or FromBytes; those that change the string in place detach it or swap in
 * a new buffer, so strings sharing a buffer do not see each other's edits. Lengths and positions
 * count bytes, not characters. Formatted numbers reach a pattern through Substitute, and parsing
 * passes through NormalizeNumberText before digits are read. A null String and an empty one are
 * different results in several methods.
 */
#include "kvbase/util/text/String.h"

#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace {

// char may be signed, and bytes from 0x80 up would then compare as negative numbers.
unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Throws when the sum does not fit the unsigned length, since a wrapped length would give a buffer
// too small for the copy that follows.
unsigned LengthSum(size_t a, size_t b)
{
    if (a + b > UINT_MAX)
        throw std::bad_array_new_length();
    return static_cast<unsigned>(a + b);
}

// Length in bytes of the UTF-8 sequence a lead byte starts (its leading one bits, at most 7).
unsigned SequenceLength(unsigned char lead)
{
    return std::min(static_cast<unsigned>(std::countl_one(lead)), 7u);
}

// Byte 160 is the Latin-1 no-break space, but in UTF-8 it is also the last byte of many
// characters ('à' is C3 A0, 'ム' E3 83 A0); there it must not be trimmed away.
bool ContinuesSequence(const char* data, unsigned position)
{
    // Steps back to the nearest lead byte and asks whether its sequence reaches this far. In C3 A0
    // the lead announces 2 bytes, more than the 1 stepped back, so A0 belongs to it; in C3 A0 A0
    // the last byte is 2 back and stands alone.
    for (unsigned back = 1; back <= 3 && back <= position; ++back) {
        const unsigned char b = Byte(data[position - back]);
        if ((b & 0xC0) == 0xC0)
            return SequenceLength(b) > back;
        if ((b & 0xC0) != 0x80)
            return false;
    }
    return false;
}

bool WhiteSpaceAt(const char* data, unsigned position)
{
    const unsigned char b = Byte(data[position]);
    if (!String::IsWhiteSpace(b))
        return false;
    return b != 160 || !ContinuesSequence(data, position);
}

// Zeroes a UTF-8 sequence cut off at the end, keeping the length.
void RepairUtf8(char* data, unsigned length)
{
    if (length == 0 || (Byte(data[length - 1]) & 0x80) == 0)
        return;
    // With E3 83 at the end the walk stops at E3, which announces 3 bytes where 2 are left, so
    // both become 0. A last sequence that is complete stays as it is.
    for (unsigned i = length; i-- > 0;) {
        const unsigned char b = Byte(data[i]);
        if ((b & 0xC0) == 0xC0) {
            if (i + SequenceLength(b) > length)
                std::memset(data + i, 0, length - i);
            return;
        }
    }
}

// Value of a digit in the base, or -1.
int DigitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    // A character that is no digit at all is still -1 here and passes as -1, so both kinds of
    // failure look the same to callers.
    return value < base ? value : -1;
}

struct ParsedMagnitude {
    bool valid = false;
    bool negative = false;
    uint32_t value = 0;
};

// Reads blanks, an optional sign, digits and blanks again, and fails if anything else is left
// over; valid stays false on each early return. When minus is not accepted, '-' fails as a
// non-digit. The base must be 2 to 36, which ToInt and ToUnsigned check before they call.
ParsedMagnitude ParseMagnitude(const String& text, int base, bool acceptMinus)
{
    ParsedMagnitude result;
    const char* data = text.CStr();
    const unsigned length = text.Length();
    unsigned i = 0;
    while (i < length && WhiteSpaceAt(data, i))
        ++i;
    if (i < length && (data[i] == '+' || (acceptMinus && data[i] == '-'))) {
        result.negative = data[i] == '-';
        ++i;
    }
    if (i >= length || DigitValue(data[i], base) < 0)
        return result;
    // Overflow is tested before multiplying. In base 10 the limit is 429496729 and the last digit
    // 5, so 4294967295 is read and 4294967296 refused.
    const uint32_t limit = UINT32_MAX / static_cast<uint32_t>(base);
    const uint32_t lastDigit = UINT32_MAX % static_cast<uint32_t>(base);
    uint32_t value = 0;
    for (int digit; i < length && (digit = DigitValue(data[i], base)) >= 0; ++i) {
        const auto d = static_cast<uint32_t>(digit);
        if (value > limit || (value == limit && d > lastDigit))
            return result;
        value = value * static_cast<uint32_t>(base) + d;
    }
    while (i < length && WhiteSpaceAt(data, i))
        ++i;
    if (i != length)
        return result;
    result.valid = true;
    result.value = value;
    return result;
}

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Formatting falls back to decimal for a base it has no digits for, whereas the parsing methods
// refuse such a base.
int ValidBase(int base)
{
    return base < 2 || base > 36 ? 10 : base;
}

// The width counts digits without the sign and is filled with zeros: -5 with width 3 gives "-005".
// A number longer than the width is not cut.
String FormatInteger(uint32_t magnitude, bool negative, int base, checked_value<unsigned> width)
{
    const auto b = static_cast<uint32_t>(ValidBase(base));
    // Enough for 32 bits in base 2, the smallest base ValidBase lets through.
    char digits[32];
    unsigned count = 0;
    // Digits come out lowest first and are appended in reverse below. The test at the end makes 0
    // print one digit.
    do {
        digits[count++] = kDigits[magnitude % b];
        magnitude /= b;
    } while (magnitude != 0);
    const unsigned padded = std::max(count, width.ValueOr(0));
    std::string text;
    text.reserve(padded + 1);
    if (negative)
        text += '-';
    text.append(padded - count, '0');
    for (unsigned i = count; i-- > 0;)
        text += digits[i];
    return String(text.c_str());
}

// Pads the digits of printed 64-bit text to the width, keeping a leading '-' in front.
String PadPrinted(const char* printed, checked_value<unsigned> width)
{
    const bool negative = printed[0] == '-';
    const char* digits = printed + (negative ? 1 : 0);
    const size_t count = std::strlen(digits);
    const size_t padded = std::max<size_t>(count, width.ValueOr(0));
    std::string text;
    text.reserve(padded + 1);
    if (negative)
        text += '-';
    text.append(padded - count, '0');
    text += digits;
    return String(text.c_str());
}

// Narrows like the hardware does (round to nearest, overflow to infinity) without the
// undefined behaviour of converting an out-of-range double.
float NarrowToFloat(double value)
{
    // Only finite values beyond FLT_MAX need care; infinities and NaN convert directly. 1e39 lies
    // past the halfway point and becomes infinity, while a value barely above FLT_MAX becomes
    // FLT_MAX.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        // Halfway between FLT_MAX and 2^128: from there on the value rounds to infinity.
        const double overflow = 0x1.ffffffp127;
        const float magnitude = std::fabs(value) >= overflow ? HUGE_VALF : FLT_MAX;
        return std::signbit(value) ? -magnitude : magnitude;
    }
    return static_cast<float>(value);
}

std::optional<std::u16string> DecodeToWide(const std::string& bytes, int encoding)
{
    if (encoding == String::ShiftJis)
        return Platform::Os::Cp932ToUtf16(bytes);
    if (encoding == String::Utf8)
        return Platform::Os::Utf8ToUtf16(bytes);
    return Platform::Os::AnsiToUtf16(bytes);
}

char LoadDecimalSeparator()
{
    // Read from the system on the first call and kept, so a later change of the user's setting is
    // not seen while the program runs.
    static const char separator = Platform::Os::UserDecimalSeparator();
    return separator;
}

// Read while the program loads, before anything else can ask.
[[maybe_unused]] const char kDecimalSeparatorAtLoad = LoadDecimalSeparator();

} // namespace

// One byte more than the size holds the terminator, and the sum is made in size_t so that the
// largest unsigned does not wrap. The other bytes are uninitialized: whoever makes a buffer must
// fill it.
String::Buffer::Buffer(unsigned size) : length(size), capacity(size), bytes(new char[size_t(size) + 1])
{
    bytes[size] = 0;
}

char String::DecimalSeparator()
{
    return LoadDecimalSeparator();
}

// A null pointer leaves the string null, while "" gives an empty string with a buffer.
String::String(const char* text)
{
    if (text != nullptr)
        *this = FromBytes(text, std::strlen(text));
}

String::String(const char* text, unsigned maxLength)
{
    // strnlen looks at no more than maxLength bytes, so the text needs no terminator within them;
    // an earlier 0 byte ends it.
    if (text != nullptr)
        *this = FromBytes(text, strnlen(text, maxLength));
}

String::String(char c) : String(WithLength(1))
{
    MutableData()[0] = c;
}

String String::WithLength(unsigned length)
{
    return String(std::make_shared<Buffer>(length));
}

String String::FromBytes(const char* bytes, size_t length)
{
    String result = WithLength(LengthSum(length, 0));
    if (length != 0)
        std::memcpy(result.MutableData(), bytes, length);
    return result;
}

// The caller must make sure that the buffer exists and is not shared, either by building it afresh
// or by calling Detach, because writes here reach each string that uses it.
char* String::MutableData()
{
    return buffer_->bytes.get();
}

// Makes the buffer this string's own, with room for at least minimumLength bytes. A sole owner
// with enough capacity keeps its buffer. Otherwise the text is copied and cut to minimumLength, so
// the length can shrink here.
void String::Detach(unsigned minimumLength)
{
    if (buffer_ && buffer_.use_count() == 1 && buffer_->capacity >= minimumLength)
        return;
    const unsigned kept = std::min(Length(), minimumLength);
    auto buffer = std::make_shared<Buffer>(minimumLength);
    if (kept != 0)
        std::memcpy(buffer->bytes.get(), buffer_->bytes.get(), kept);
    buffer->length = kept;
    buffer->bytes[kept] = 0;
    SetBuffer(std::move(buffer));
}

// The new text is copied before the old buffer is let go, so the pointer may point into this very
// string.
String& String::AssignCString(const char* text)
{
    *this = String(text);
    return *this;
}

// Null input and a failed conversion both give a null String; empty input gives an empty one.
String String::FromWide(const char16_t* text, int encoding)
{
    if (text == nullptr)
        return String();
    const std::u16string wide(text, CountNullTerminated(text));
    if (wide.empty())
        return WithLength(0);
    const auto bytes = encoding == Utf8 ? Platform::Os::Utf16ToUtf8(wide) : Platform::Os::Utf16ToAnsi(wide);
    if (!bytes)
        return String();
    return FromBytes(bytes->data(), bytes->size());
}

String String::NewLine()
{
    return String("\r\n");
}

std::shared_ptr<char16_t[]> String::ToWide(int encoding) const
{
    // The wide text ends at its first 0 unit anyway, so conversion stops at the first 0 byte.
    const std::string bytes(CStr());
    std::optional<std::u16string> wide;
    if (!bytes.empty())
        wide = DecodeToWide(bytes, encoding);
    // A failed conversion counts as no text: the result is then just the terminator, never a null
    // pointer.
    const size_t count = wide ? wide->size() : 0;
    std::shared_ptr<char16_t[]> result(new char16_t[count + 1]);
    if (count != 0)
        std::memcpy(result.get(), wide->data(), count * sizeof(char16_t));
    result[count] = 0;
    return result;
}

// Counts 16-bit units, so a character outside the basic plane counts as two.
unsigned CountNullTerminated(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    unsigned count = 0;
    while (text[count] != 0)
        ++count;
    return count;
}

// Comparison ends at the first 0 byte, so zeros added by Resize or RepairUtf8 do not matter: "ab"
// grown to 4 bytes still equals "ab", although the lengths differ.
bool String::operator==(const String& other) const
{
    return std::strcmp(CStr(), other.CStr()) == 0;
}

bool String::Equals(const char* other) const
{
    return other != nullptr && std::strcmp(CStr(), other) == 0;
}

bool String::operator<(const String& other) const
{
    // strcmp compares bytes as unsigned, so UTF-8 text sorts by code point and ASCII capitals come
    // before small letters.
    return std::strcmp(CStr(), other.CStr()) < 0;
}

bool String::operator<=(const String& other) const
{
    return std::strcmp(CStr(), other.CStr()) <= 0;
}

// An empty side costs no copy: the string stays as it is or shares the other's buffer. Otherwise
// the joined text is finished before the old buffer is replaced, which makes appending a string to
// itself work.
String& String::Append(const String& other)
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty()) {
        buffer_ = other.buffer_;
        return *this;
    }
    const unsigned length = Length();
    String joined = WithLength(LengthSum(length, other.Length()));
    std::memcpy(joined.MutableData(), Data(), length);
    std::memcpy(joined.MutableData() + length, other.Data(), other.Length());
    SetBuffer(std::move(joined.buffer_));
    return *this;
}

String String::Concat(const String& a, const String& b)
{
    String result(a);
    result.Append(b);
    return result;
}

String String::ConcatCString(const String& a, const char* b)
{
    return Concat(a, String(b));
}

String String::ConcatToCString(const char* a, const String& b)
{
    return Concat(String(a), b);
}

String String::Insert(unsigned position, const String& text) const
{
    // A position past the end appends, since Left then gives the whole text and Mid gives none.
    return Concat(Concat(Left(position), text), Mid(position));
}

String String::Remove(unsigned position, checked_value<unsigned> count) const
{
    const unsigned length = Length();
    if (position >= length || (count && *count == 0))
        return *this;
    // Compared against what is left, because position + *count could wrap. Removing 2 at position
    // 1 from "abcdef" joins Left(1), "a", and Right(3), "def". No count removes everything from
    // the position on.
    if (!count || *count >= length - position)
        return Left(position);
    return Concat(Left(position), Right(length - position - *count));
}

void String::Resize(unsigned newLength, bool keepUtf8Whole)
{
    // Taken before Detach, which may shorten the text; afterwards the bytes beyond the old text
    // must be zeroed, as a new buffer does not clear them.
    const unsigned oldLength = Length();
    Detach(newLength);
    char* data = MutableData();
    if (newLength > oldLength)
        std::memset(data + oldLength, 0, newLength - oldLength);
    buffer_->length = newLength;
    data[newLength] = 0;
    if (keepUtf8Whole)
        RepairUtf8(data, newLength);
}

// Cuts without leaving half a character: 61 E3 83 A0 cut to 3 bytes becomes 61 00 00. The length
// is 3, yet the text compares equal to "a".
void String::Truncate(unsigned newLength)
{
    if (newLength < Length())
        Resize(newLength, true);
}

String String::Left(unsigned n) const
{
    if (n >= Length())
        return *this;
    return FromBytes(CStr(), n);
}

String String::Right(unsigned n) const
{
    const unsigned length = Length();
    if (n >= length)
        return *this;
    return FromBytes(CStr() + (length - n), n);
}

// A position at or past the end gives a null String, and a missing or too large length means up to
// the end. The result is cut by bytes, with no care for UTF-8 sequences.
String String::Mid(unsigned position, checked_value<unsigned> length) const
{
    const unsigned total = Length();
    if (position >= total)
        return String();
    unsigned count = total - position;
    if (length && *length < count)
        count = *length;
    if (count == total)
        return *this;
    return FromBytes(CStr() + position, count);
}

checked_value<unsigned> String::IndexOf(char c, unsigned start, bool caseSensitive) const
{
    const char* data = CStr();
    const char wanted = caseSensitive ? c : FoldCase(c);
    for (unsigned i = start, length = Length(); i < length; ++i) {
        if ((caseSensitive ? data[i] : FoldCase(data[i])) == wanted)
            return i;
    }
    return {};
}

checked_value<unsigned> String::IndexOfString(const char* text, unsigned start, bool caseSensitive) const
{
    const unsigned length = Length();
    // Tested before anything else, so even an empty search text is not found at or past the end.
    // Elsewhere an empty or null search text is found at start.
    if (start >= length)
        return {};
    const char* needle = text != nullptr ? text : "";
    const char* needleEnd = needle + std::strlen(needle);
    const char* begin = CStr() + start;
    const char* end = CStr() + length;
    const char* found = caseSensitive ? std::search(begin, end, needle, needleEnd)
                                      : std::search(begin, end, needle, needleEnd,
                                                    [](char a, char b) { return FoldCase(a) == FoldCase(b); });
    if (found == end && needle != needleEnd)
        return {};
    return static_cast<unsigned>(found - CStr());
}

checked_value<unsigned> String::LastIndexOf(char c, checked_value<unsigned> start, bool caseSensitive) const
{
    const unsigned length = Length();
    // For an empty text length - 1 wraps to the largest unsigned, which the next test turns into
    // not found. The same test keeps from + 1 from wrapping.
    const unsigned from = start.ValueOr(length - 1);
    if (from >= length)
        return {};
    const char* data = CStr();
    const char wanted = caseSensitive ? c : FoldCase(c);
    // Counts down from the start position itself: in "abca", 'a' searched from 2 is found at 0.
    for (unsigned i = from + 1; i-- > 0;) {
        if ((caseSensitive ? data[i] : FoldCase(data[i])) == wanted)
            return i;
    }
    return {};
}

bool String::StartsWith(const String& prefix, bool caseSensitive) const
{
    if (prefix.IsEmpty())
        return true;
    if (Length() < prefix.Length())
        return false;
    const String head = Left(prefix.Length());
    // Folding covers ASCII letters only, so accented letters must match exactly in either mode.
    return caseSensitive ? head == prefix : head.ToLower() == prefix.ToLower();
}

bool String::EndsWith(const String& suffix, bool caseSensitive) const
{
    if (suffix.IsEmpty())
        return true;
    if (Length() < suffix.Length())
        return false;
    const String tail = Right(suffix.Length());
    return caseSensitive ? tail == suffix : tail.ToLower() == suffix.ToLower();
}

// Changes ASCII letters only. Bytes from 0x80 up stay as they are, which keeps UTF-8 sequences
// intact.
String String::ToLower() const
{
    if (IsEmpty())
        return *this;
    // A copy of its own, since writing into the present buffer would also change strings that
    // share it.
    String result = FromBytes(CStr(), Length());
    char* data = result.MutableData();
    for (unsigned i = 0; i < result.Length(); ++i)
        data[i] = FoldCase(data[i]);
    return result;
}

String String::ToUpper() const
{
    if (IsEmpty())
        return *this;
    String result = FromBytes(CStr(), Length());
    char* data = result.MutableData();
    for (unsigned i = 0; i < result.Length(); ++i) {
        if (data[i] >= 'a' && data[i] <= 'z')
            data[i] = static_cast<char>(data[i] - 'a' + 'A');
    }
    return result;
}

String String::Trimmed() const
{
    const unsigned length = Length();
    if (length == 0)
        return *this;
    const char* data = CStr();
    unsigned first = 0;
    while (first < length && WhiteSpaceAt(data, first))
        ++first;
    unsigned end = length;
    // Stops at first, so a text of blanks alone ends as an empty range instead of running below
    // the start.
    while (end > first && WhiteSpaceAt(data, end - 1))
        --end;
    if (first == 0 && end == length)
        return *this;
    return FromBytes(data + first, end - first);
}

String String::Simplified() const
{
    const unsigned length = Length();
    if (length == 0)
        return *this;
    const char* data = CStr();
    String result = WithLength(length);
    char* out = result.MutableData();
    unsigned written = 0;
    bool pendingSpace = false;
    for (unsigned i = 0; i < length; ++i) {
        if (WhiteSpaceAt(data, i)) {
            // A blank is only noted here and written when another character follows, so leading
            // and trailing blanks vanish and runs shrink to one space: " a  b " becomes "a b". The
            // output therefore never outgrows the input's length.
            pendingSpace = written != 0;
            continue;
        }
        if (pendingSpace) {
            out[written++] = ' ';
            pendingSpace = false;
        }
        out[written++] = data[i];
    }
    // Sets the real length, as the buffer was made for the whole input.
    result.Resize(written, true);
    return result;
}

String String::Replace(const String& from, const String& to) const
{
    if (IsNull())
        return String();
    const unsigned length = Length();
    if (length == 0)
        return WithLength(0);
    if (from.IsEmpty())
        return *this;
    const char* data = CStr();
    const unsigned fromLength = from.Length();
    auto occurs = [&](unsigned i) {
        return i + fromLength <= length && std::memcmp(data + i, from.CStr(), fromLength) == 0;
    };

    // The first pass counts, so that the result can be allocated once at its exact size. Both
    // passes must step in the same way: "aaaa" with "aa" replaced by "b" has two occurrences, not
    // three, and 4 - 4 + 2 = 2 bytes.
    size_t occurrences = 0;
    for (unsigned i = 0; i < length;) {
        if (occurs(i)) {
            ++occurrences;
            i += fromLength;
        } else {
            ++i;
        }
    }
    if (occurrences == 0)
        return *this;
    const size_t resultLength = length - occurrences * fromLength + occurrences * to.Length();
    // Replacing away the whole text gives a null String, unlike an empty source, which gives an
    // empty one.
    if (resultLength == 0)
        return String();
    String result = WithLength(LengthSum(resultLength, 0));
    char* out = result.MutableData();
    for (unsigned i = 0; i < length;) {
        if (occurs(i)) {
            if (!to.IsEmpty())
                std::memcpy(out, to.CStr(), to.Length());
            out += to.Length();
            i += fromLength;
        } else {
            *out++ = data[i++];
        }
    }
    return result;
}

String String::ReplaceChar(char from, char to) const
{
    const unsigned length = Length();
    if (length == 0)
        return WithLength(0);
    String result(*this);
    // The copy may share its buffer with this string, so it needs its own before the bytes are
    // changed in place.
    result.Detach(length);
    char* data = result.MutableData();
    for (unsigned i = 0; i < length; ++i) {
        if (data[i] == from)
            data[i] = to;
    }
    return result;
}

// Each separator ends a piece, so n separators give n + 1 pieces: "a,,b" gives "a", "" and "b".
// The string must not itself be an element of pieces, because clear() would destroy it before it
// is read.
void String::Split(char separator, std::vector<String>& pieces) const
{
    pieces.clear();
    const char* data = CStr();
    const unsigned length = Length();
    unsigned start = 0;
    for (unsigned i = 0; i < length; ++i) {
        if (data[i] == separator) {
            pieces.push_back(start == 0 && pieces.empty() ? Left(i) : Mid(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.empty()) {
        pieces.push_back(*this);
        return;
    }
    // After a separator at the very end start equals the length, and the last piece is a null
    // String.
    pieces.push_back(Mid(start));
}

String String::Join(const std::vector<String>& pieces, const String& separator)
{
    if (pieces.empty())
        return String();
    size_t total = 0;
    for (const String& piece : pieces)
        total += piece.Length();
    // One separator fewer than pieces: "a", "b", "c" joined with ", " need 3 + 2 * 2 = 7 bytes.
    total += (pieces.size() - 1) * size_t(separator.Length());
    if (total == 0)
        return pieces.front();
    String result = WithLength(LengthSum(total, 0));
    char* out = result.MutableData();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0 && !separator.IsEmpty()) {
            std::memcpy(out, separator.CStr(), separator.Length());
            out += separator.Length();
        }
        if (!pieces[i].IsEmpty()) {
            std::memcpy(out, pieces[i].CStr(), pieces[i].Length());
            out += pieces[i].Length();
        }
    }
    return result;
}

String String::Number(int value, int base, checked_value<unsigned> width)
{
    const bool negative = value < 0;
    // Negated as unsigned, because -2147483648 has no positive int; its magnitude comes out as
    // 2147483648.
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return FormatInteger(magnitude, negative, base, width);
}

String String::NumberUnsigned(unsigned value, int base, checked_value<unsigned> width)
{
    return FormatInteger(value, false, base, width);
}

String String::NumberFloat(float value, int precision, checked_value<char> format)
{
    return StringDetail::FormatFloating(value, precision, format, DecimalSeparator());
}

String StringDetail::FormatFloating(double value, int precision, checked_value<char> format, char separator)
{
    char letter = 'f';
    // strchr also finds the terminator, so a format of 0 has to be ruled out separately. Any
    // letter not in the list falls back to 'f'.
    if (format && std::strchr("fFeEgG", *format) != nullptr && *format != 0)
        letter = *format;
    char pattern[8];
    // Precision 2 builds "%.2f". Without a precision, -1, printf uses its own six digits; other
    // negative values turn into huge unsigned numbers and are held at 99, which also keeps the
    // pattern within its 8 bytes.
    if (precision == -1)
        std::snprintf(pattern, sizeof pattern, "%%%c", letter);
    else
        std::snprintf(pattern, sizeof pattern, "%%.%u%c", std::min(static_cast<unsigned>(precision), 99u), letter);
    // Ample even for the largest double in 'f' format, with 309 digits before the point and up to
    // 99 after it.
    char printed[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(printed, sizeof printed, pattern, value);
#pragma GCC diagnostic pop
    String text(printed);
    // printf writes the decimal point of the current C locale, so both '.' and ',' are turned into
    // the wanted separator. The pattern asks for no digit grouping, so either can only be the
    // decimal point.
    if (separator != '.')
        text = text.Trimmed().ReplaceChar('.', separator);
    if (separator != ',')
        text = text.Trimmed().ReplaceChar(',', separator);
    return text;
}

// Fills one placeholder per call, which is why chained Arg calls fill them in ascending order: "%2
// %1" given "a" becomes "%2 a", and the next call fills %2. Text without a placeholder gets the
// value appended.
String String::Substitute(const String& text) const
{
    const unsigned length = Length();
    if (length <= 1)
        return Concat(*this, text);
    const char* data = CStr();
    checked_value<unsigned> placeholder;
    char lowest = 0;
    for (unsigned i = 0; i + 1 < length; ++i) {
        const char digit = data[i + 1];
        // A placeholder has a single digit, so in "%12" the "%1" is replaced and the 2 stays. Only
        // a strictly lower digit takes over, so the leftmost of equal ones is used.
        if (data[i] == '%' && digit >= '0' && digit <= '9' && (!placeholder || digit < lowest)) {
            placeholder = i;
            lowest = digit;
        }
    }
    if (!placeholder)
        return Concat(*this, text);
    const unsigned at = *placeholder;
    // What follows the two characters of the placeholder; the result is the part before it, the
    // value and this tail.
    const unsigned tail = length - at - 2;
    String result = WithLength(LengthSum(size_t(at) + tail, text.Length()));
    char* out = result.MutableData();
    std::memcpy(out, data, at);
    if (!text.IsEmpty())
        std::memcpy(out + at, text.CStr(), text.Length());
    std::memcpy(out + at + text.Length(), data + at + 2, tail);
    return result;
}

String String::Arg(const String& text) const
{
    return Substitute(text);
}

String String::ArgCString(const char* text) const
{
    return Substitute(String(text));
}

String String::ArgChar(char c) const
{
    return Substitute(String(c));
}

String String::ArgShort(int16_t value, int base, checked_value<unsigned> width) const
{
    return Substitute(Number(value, base, width));
}

String String::ArgUShort(uint16_t value, int base, checked_value<unsigned> width) const
{
    return Substitute(Number(value, base, width));
}

String String::ArgInt(int value, int base, checked_value<unsigned> width) const
{
    // Hexadecimal shows the bit pattern instead of a sign: -1 gives "FFFFFFFF". ArgShort has no
    // such case and gives "-1".
    if (base == 16)
        return Substitute(NumberUnsigned(static_cast<unsigned>(value), base, width));
    return Substitute(Number(value, base, width));
}

String String::ArgUInt(unsigned value, int base, checked_value<unsigned> width) const
{
    return Substitute(NumberUnsigned(value, base, width));
}

String String::ArgFloat(float value, int precision, checked_value<char> format) const
{
    return Substitute(NumberFloat(value, precision, format));
}

String String::ArgDouble(double value, int precision, checked_value<char> format) const
{
    return Substitute(StringDetail::FormatFloating(value, precision, format, DecimalSeparator()));
}

String String::ArgInt64(int64_t value, int base, checked_value<unsigned> width) const
{
    char printed[4096];
    // Base 16 prints the bit pattern; every other base is printed as decimal here.
    if (base == 16)
        std::snprintf(printed, sizeof printed, "%" PRIX64, static_cast<uint64_t>(value));
    else
        std::snprintf(printed, sizeof printed, "%" PRId64, value);
    return Substitute(PadPrinted(printed, width));
}

String String::ArgUInt64(uint64_t value, int base, checked_value<unsigned> width) const
{
    char printed[4096];
    std::snprintf(printed, sizeof printed, base == 16 ? "%" PRIX64 : "%" PRIu64, value);
    return Substitute(PadPrinted(printed, width));
}

String String::NormalizeNumberText() const
{
    return StringDetail::NormalizeNumberText(*this, Platform::Os::CurrentDecimalPoint(), DecimalSeparator());
}

String StringDetail::NormalizeNumberText(const String& text, char decimalPoint, char separator)
{
    if (text.IsEmpty())
        return String();
    String result = text;
    if (decimalPoint != '.')
        result = result.Trimmed().ReplaceChar('.', decimalPoint);
    if (decimalPoint != ',')
        result = result.Trimmed().ReplaceChar(',', decimalPoint);
    if (decimalPoint != separator)
        result = result.Trimmed().ReplaceChar(separator, decimalPoint);

    const char* data = result.CStr();
    const unsigned length = result.Length();
    // Plain ASCII has nothing further to map and skips the round trip through UTF-16.
    if (std::none_of(data, data + length, [](char c) { return Byte(c) >= 0x80; }))
        return result;
    // Text that is not UTF-8 stays as it is and then fails to parse.
    auto wide = Platform::Os::Utf8ToUtf16(std::string(data, length));
    if (!wide)
        return result;
    // Full-width digits, U+FF10 to U+FF19, become '0' to '9'. The full-width and ideographic full
    // stops become the decimal point, and the full-width hyphen and the minus sign U+2212 become
    // '-'.
    for (char16_t& unit : *wide) {
        if (unit >= 0xFF10 && unit <= 0xFF19)
            unit = static_cast<char16_t>(u'0' + (unit - 0xFF10));
        else if (unit == 0xFF0E || unit == 0x3002)
            unit = static_cast<char16_t>(Byte(decimalPoint));
        else if (unit == 0xFF0D || unit == 0x2212)
            unit = u'-';
    }
    auto bytes = Platform::Os::Utf16ToUtf8(*wide);
    return bytes ? String::FromBytes(bytes->data(), bytes->size()) : result;
}

checked_value<int> String::ToInt(int base) const
{
    if (base < 2 || base > 36)
        return {};
    const String text = NormalizeNumberText();
    if (text.IsEmpty())
        return 0;
    const ParsedMagnitude parsed = ParseMagnitude(text, base, true);
    if (!parsed.valid)
        return {};
    // The negative side reaches one further, so -2147483648 is accepted and 2147483648 is not. The
    // 64-bit step below lets that magnitude be negated without overflow.
    if (parsed.value > (parsed.negative ? 2147483648u : 2147483647u))
        return {};
    const auto value = static_cast<int64_t>(parsed.value);
    return static_cast<int>(parsed.negative ? -value : value);
}

checked_value<unsigned> String::ToUnsigned(int base) const
{
    if (base < 2 || base > 36)
        return {};
    const String text = NormalizeNumberText();
    if (text.IsEmpty())
        return {};
    // A minus is not accepted, so "-1" gives no value instead of wrapping to a large number.
    const ParsedMagnitude parsed = ParseMagnitude(text, base, false);
    if (!parsed.valid)
        return {};
    return static_cast<unsigned>(parsed.value);
}

checked_value<double> String::ToDouble() const
{
    if (IsEmpty())
        return {};
    const String text = NormalizeNumberText();
    const char* begin = text.CStr();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod stops at the first character it cannot use, so anything left over, as in "1.5x",
    // makes the whole text fail.
    if (end != begin + text.Length())
        return {};
    return value;
}

checked_value<float> String::ToFloat() const
{
    const checked_value<double> value = ToDouble();
    if (!value)
        return {};
    const float narrowed = NarrowToFloat(*value);
    // A NaN counts as no value, but a number too large for float, such as 1e39, is returned as
    // infinity.
    if (std::isnan(narrowed))
        return {};
    return narrowed;
}

std::ostream& operator<<(std::ostream& out, const String& text)
{
    // Writes the full length, including any 0 bytes that comparisons would stop at.
    return out.write(text.CStr(), text.Length());
}
