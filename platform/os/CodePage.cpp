#include "platform/os/CodePage.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace Platform::Os {

namespace {

// char16_t units in memory order, without a byte-order mark.
const char* const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Converts through iconv; fails on any byte or character the target cannot hold.
std::optional<std::string> Iconv(const char* to, const char* from, const char* data, size_t size)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(size * 2 + 16, '\0');
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    size_t written = 0;
    bool ok = true;
    bool flushing = false;
    for (;;) {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                       : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false; // EILSEQ: invalid or unconvertible; EINVAL: cut-off sequence at the end
            break;
        }
        if (result != 0) {
            ok = false; // a substitution was made: not exact
            break;
        }
        if (flushing)
            break;
        flushing = true;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<std::u16string> ToUtf16(const char* charset, const std::string& text)
{
    auto bytes = Iconv(kUtf16, charset, text.data(), text.size());
    if (!bytes || bytes->size() % 2 != 0)
        return std::nullopt;
    std::u16string wide(bytes->size() / 2, u'\0');
    std::memcpy(wide.data(), bytes->data(), bytes->size());
    return wide;
}

std::optional<std::string> FromUtf16(const char* charset, const std::u16string& text)
{
    // Unpaired surrogates are not text in any code page.
    if (!Utf16ToUtf8(text))
        return std::nullopt;
    return Iconv(charset, kUtf16, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The charset of the environment's locale, read once without touching the global locale.
const std::string& AnsiCharsetName()
{
    static const std::string name = [] {
        std::string charset = "ANSI_X3.4-1968"; // the "C" locale's
        locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (locale != static_cast<locale_t>(0)) {
            const char* codeset = nl_langinfo_l(CODESET, locale);
            if (codeset != nullptr && codeset[0] != 0)
                charset = codeset;
            freelocale(locale);
        }
        return charset;
    }();
    return name;
}

bool AnsiIsUtf8()
{
    const char* name = AnsiCharsetName().c_str();
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

} // namespace

std::optional<std::u16string> Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char lead = p[i];
        char32_t cp;
        size_t length;
        char32_t minimum;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (n - i < length)
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            if (!IsContinuation(p[i + k]))
                return std::nullopt;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size() * 3);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string AnsiCharset()
{
    return AnsiCharsetName();
}

std::optional<std::u16string> AnsiToUtf16(const std::string& text)
{
    if (AnsiIsUtf8())
        return Utf8ToUtf16(text);
    return ToUtf16(AnsiCharsetName().c_str(), text);
}

std::optional<std::string> Utf16ToAnsi(const std::u16string& text)
{
    if (AnsiIsUtf8())
        return Utf16ToUtf8(text);
    return FromUtf16(AnsiCharsetName().c_str(), text);
}

std::optional<std::u16string> Cp932ToUtf16(const std::string& text)
{
    return ToUtf16("CP932", text);
}

std::optional<std::string> Utf16ToCp932(const std::u16string& text)
{
    return FromUtf16("CP932", text);
}

} // namespace Platform::Os
