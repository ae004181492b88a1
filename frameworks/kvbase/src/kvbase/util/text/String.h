#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class String;
namespace StringDetail {
String NormalizeNumberText(const String& text, char decimalPoint, char separator);
}

// The one text type: an immutable, shared 8-bit buffer, normally UTF-8.
// Copies share the buffer; null (no buffer) and empty both count as empty.
// Any thread may copy, pass and destroy a String; one String object is not
// protected against a concurrent write.
class String {
public:
    // Code page of a conversion to or from 16-bit text.
    enum Encoding { SystemAnsi = 0, Utf8 = 1, ShiftJis = 3 };

    // First character of the user's locale decimal separator, read once at load ('.' on failure).
    static char DecimalSeparator();

    String() = default;
    String(const char* text);
    String(const char* text, unsigned maxLength);
    explicit String(char c);
    String(const String&) = default;
    String(String&& other) noexcept : buffer_(std::move(other.buffer_)) {}
    String& operator=(const String&) = default;
    String& operator=(String&& other) noexcept
    {
        buffer_ = std::move(other.buffer_);
        return *this;
    }
    String& operator=(const char* text) { return AssignCString(text); }

    String& AssignCString(const char* text);
    static String FromWide(const char16_t* text, int encoding = Utf8);
    static String NewLine();

    unsigned Length() const { return buffer_ ? buffer_->length : 0; }
    bool IsEmpty() const { return Length() == 0; }
    bool IsNull() const { return !buffer_; }
    const char* CStr() const { return buffer_ ? buffer_->bytes.get() : ""; }
    const char* Data() const { return buffer_ && buffer_->length != 0 ? buffer_->bytes.get() : nullptr; }
    std::shared_ptr<char16_t[]> ToWide(int encoding = Utf8) const;

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* other) const { return Equals(other); }
    bool Equals(const char* other) const;
    bool operator<(const String& other) const;
    bool operator<=(const String& other) const;
    bool operator>(const String& other) const { return other < *this; }

    String& Append(const String& other);
    String& operator+=(const String& other) { return Append(other); }
    String& operator+=(const char* other) { return Append(String(other)); }
    // One character (code 0 too) added in place.
    String& AppendChar(char c) { return Append(String(c)); }
    static String Concat(const String& a, const String& b);
    static String ConcatCString(const String& a, const char* b);
    static String ConcatToCString(const char* a, const String& b);
    String Insert(unsigned position, const String& text) const;
    String Remove(unsigned position, checked_value<unsigned> count = {}) const;
    // Makes this String's buffer private and exactly newLength bytes long (0-padded).
    void Resize(unsigned newLength, bool keepUtf8Whole);
    void Truncate(unsigned newLength);

    String Left(unsigned n) const;
    String Right(unsigned n) const;
    String Mid(unsigned position, checked_value<unsigned> length = {}) const;

    checked_value<unsigned> IndexOf(char c, unsigned start = 0, bool caseSensitive = true) const;
    checked_value<unsigned> IndexOfString(const char* text, unsigned start = 0, bool caseSensitive = true) const;
    checked_value<unsigned> LastIndexOf(char c, checked_value<unsigned> start = {}, bool caseSensitive = true) const;
    bool StartsWith(const String& prefix, bool caseSensitive = true) const;
    bool EndsWith(const String& suffix, bool caseSensitive = true) const;

    String ToLower() const;
    String ToUpper() const;
    String Trimmed() const;
    String Simplified() const;
    String Replace(const String& from, const String& to) const;
    String ReplaceChar(char from, char to) const;
    void Split(char separator, std::vector<String>& pieces) const;
    static String Join(const std::vector<String>& pieces, const String& separator);

    static String Number(int value, int base = 10, checked_value<unsigned> width = {});
    static String NumberUnsigned(unsigned value, int base = 10, checked_value<unsigned> width = {});
    static String NumberFloat(float value, int precision = -1, checked_value<char> format = {});

    String Arg(const String& text) const;
    String ArgCString(const char* text) const;
    String ArgChar(char c) const;
    String ArgShort(int16_t value, int base = 10, checked_value<unsigned> width = {}) const;
    String ArgUShort(uint16_t value, int base = 10, checked_value<unsigned> width = {}) const;
    String ArgInt(int value, int base = 10, checked_value<unsigned> width = {}) const;
    String ArgUInt(unsigned value, int base = 10, checked_value<unsigned> width = {}) const;
    String ArgFloat(float value, int precision = -1, checked_value<char> format = {}) const;
    String ArgDouble(double value, int precision = -1, checked_value<char> format = {}) const;
    String ArgInt64(int64_t value, int base = 10, checked_value<unsigned> width = {}) const;
    String ArgUInt64(uint64_t value, int base = 10, checked_value<unsigned> width = {}) const;

    checked_value<int> ToInt(int base = 10) const;
    checked_value<unsigned> ToUnsigned(int base = 10) const;
    checked_value<double> ToDouble() const;
    checked_value<float> ToFloat() const;

    // '.', ',' and the user's separator become the C library's decimal point;
    // full-width digits, stops and minus signs become their ASCII forms.
    String NormalizeNumberText() const;

    // The single-byte white-space set. Trimming, simplifying and number reading also
    // leave a 160 byte alone where it ends a UTF-8 character ('à' is C3 A0).
    static bool IsWhiteSpace(unsigned char c) { return (c >= 9 && c <= 13) || c == 32 || c == 160; }

private:
    friend String StringDetail::NormalizeNumberText(const String& text, char decimalPoint, char separator);

    // Never written once another String may share it; always 0-terminated after its length.
    struct Buffer {
        explicit Buffer(unsigned size);
        unsigned length;
        unsigned capacity;
        std::unique_ptr<char[]> bytes; // capacity + 1 bytes
    };

    explicit String(std::shared_ptr<Buffer> buffer) : buffer_(std::move(buffer)) {}
    static String WithLength(unsigned length);
    static String FromBytes(const char* bytes, size_t length);
    char* MutableData();
    void SetBuffer(std::shared_ptr<Buffer> buffer) { buffer_ = std::move(buffer); }
    void Detach(unsigned minimumLength);
    String Substitute(const String& text) const;

    std::shared_ptr<Buffer> buffer_;
};

inline String operator+(const String& a, const String& b)
{
    return String::Concat(a, b);
}
inline String operator+(const String& a, const char* b)
{
    return String::ConcatCString(a, b);
}
inline String operator+(const char* a, const String& b)
{
    return String::ConcatToCString(a, b);
}

// Number of 16-bit units before the terminating 0; 0 for a null pointer.
unsigned CountNullTerminated(const char16_t* text);

// The number formatting and reading with the separators as parameters; the
// members above pass String::DecimalSeparator() and the C library's decimal point.
namespace StringDetail {

String FormatFloating(double value, int precision, checked_value<char> format, char separator);
String NormalizeNumberText(const String& text, char decimalPoint, char separator);

} // namespace StringDetail

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const String& text);
