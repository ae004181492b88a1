#include "kvbase/util/text/UrlEncode.h"

#include <string>

namespace Util {

String UrlEncode(const String& text)
{
    static const char kHex[] = "0123456789abcdef";
    const unsigned length = text.Length();
    if (length == 0)
        return String("");
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.Data());
    std::string out;
    out.reserve(length * 3);
    for (unsigned i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else if (c == ' ') {
            // Only the space has a short form; line breaks and tabs must survive the round trip.
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return String(out.c_str(), unsigned(out.size()));
}

} // namespace Util
