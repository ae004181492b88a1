/*
 * Converts between raw bytes and Base64 text in groups of three bytes and four characters.
 * Encoding packs a group into 24 bits and cuts it into four 6-bit indexes of kAlphabet; decoding
 * turns characters back into indexes with ValueOf and rebuilds the same 24 bits. The decoder sizes
 * its output from the text length first and cuts it to the bytes really written at the end.
 */
#include "kvbase/util/text/Base64.h"

#include <string>

namespace Util {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The offsets must match the order of kAlphabet; -1 marks a character outside it, '=' included.
int ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

String Base64Encode(const std::vector<uint8_t>& data)
{
    return Base64Encode(data.size(), data.data());
}

String Base64Encode(size_t count, const void* data)
{
    if (count == 0 || !data)
        return String();
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    // Rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3) {
        const size_t left = count - i;
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        // Missing bytes count as 0 in the group and show as '='. The single byte 0x4D makes the
        // group 0x4D0000, with indexes 19 and 16, so the text is "TQ==".
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return String(text.c_str(), unsigned(text.size()));
}

void Base64Decode(const String& text, std::vector<uint8_t>& data)
{
    const unsigned length = text.Length();
    const auto* chars = reinterpret_cast<const unsigned char*>(text.Data());
    data.assign(size_t(length / 4) * 3, 0);
    size_t position = 0;
    unsigned i = 0;
    while (i < length) {
        uint32_t values[4] = {};
        int count = 0;
        int padding = 0;
        while (count < 4 && i < length) {
            const unsigned char c = chars[i++];
            const int value = ValueOf(c);
            if (value >= 0) {
                values[count++] = uint32_t(value);
                // A value after '=' clears the count, so only '=' with no value behind it acts as
                // padding.
                padding = 0;
            } else if (c == '=') {
                ++padding;
            }
        }
        // At the end of the text each '=' stands for a missing value.
        for (int pad = padding; count < 4 && pad > 0; --pad)
            values[count++] = 0;
        // Too few characters and no padding to fill the gap: "TQ" alone yields nothing.
        if (count < 4)
            break;
        const uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        // Every group used at least four characters, so it fits; checked all the same.
        if (position + 3 > data.size())
            data.resize(position + 3);
        data[position] = uint8_t(group >> 16);
        data[position + 1] = uint8_t(group >> 8);
        data[position + 2] = uint8_t(group);
        // Each '=' takes one byte off the group. "TQ==" has two, so only 0x4D is kept.
        position += padding == 0 ? 3 : padding == 1 ? 2 : padding == 2 ? 1 : 0;
    }
    data.resize(position);
}

} // namespace Util
