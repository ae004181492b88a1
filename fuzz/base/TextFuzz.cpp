// The text type: UTF-8 to UTF-16 and back, the code pages, and number reading. Valid UTF-8
// survives the round trip unchanged; nothing read is ever longer than what could come of it;
// a number read back from its own printing is the same number.
#include "kvbase/util/text/String.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

size_t WideLength(const char16_t* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

bool IsValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    const String text(bytes.c_str());
    FUZZ_CHECK(text.Length() == bytes.size());

    for (int encoding : {String::Utf8, String::SystemAnsi, String::ShiftJis}) {
        const auto wide = text.ToWide(encoding);
        const size_t units = WideLength(wide.get());
        FUZZ_CHECK(units <= bytes.size());
        const String back = String::FromWide(wide.get(), encoding);
        if (encoding == String::Utf8 && IsValidUtf8(bytes))
            FUZZ_CHECK(std::string(back.CStr(), back.Length()) == bytes);
    }

    // UTF-16 from the same bytes, as pairs: lone surrogates and all.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    units = units.substr(0, units.find(u'\0'));
    const String fromWide = String::FromWide(units.c_str());
    const String again = String::FromWide(fromWide.ToWide().get());
    FUZZ_CHECK(std::string(again.CStr(), again.Length()) == std::string(fromWide.CStr(), fromWide.Length()));

    (void)text.ToInt();
    (void)text.ToInt(16);
    (void)text.ToFloat();
    if (const auto number = text.ToDouble(); number && std::isfinite(*number)) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.17g", *number);
        const auto reread = String(printed).ToDouble();
        FUZZ_CHECK(reread && *reread == *number);
    }
    return 0;
}
