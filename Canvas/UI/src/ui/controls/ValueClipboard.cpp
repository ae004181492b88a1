/*
 * Moves a float to and from the clipboard in two forms at once, exact bytes and readable text.
 * Copy encodes both and stores them in one call. Paste prefers the bytes and turns to the text
 * only when the private format is absent. Both readers refuse what is not a finite number, so a
 * caller gets a usable value or none.
 */
#include "ui/controls/ValueClipboard.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace UI::ValueClipboard {

uint32_t FormatTag(std::string_view name)
{
    if (name == kKnobFormat)
        return Util::Clipboard::FourCharTag("KvAK");
    if (name == kScrubTextFormat)
        return Util::Clipboard::FourCharTag("KvAT");
    if (name == kSliderFormat)
        return Util::Clipboard::FourCharTag("KvAS");
    // An unknown name gets tag 0, which RegisterFormat passes on along with the name.
    return 0;
}

unsigned RegisterFormat(const char* name)
{
    return Util::Clipboard::RegisterFormat(String(name), FormatTag(name));
}

std::array<uint8_t, 4> EncodeValue(float value)
{
    // Copying the bits and shifting them out gives the same byte order on any host: 1.0f is
    // 0x3F800000 and becomes 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

String FormatValueText(float value)
{
    // The text form is rounded: 0.1234567 keeps only 0.12346, while the private form keeps every
    // bit.
    return String("%1").ArgFloat(value, 5, 'f');
}

std::optional<float> DecodeValue(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes.size() > kMaximumDataSize)
        return std::nullopt;
    // Each byte is widened to uint32_t first; shifting a promoted int left by 24 could reach its
    // sign bit.
    const uint32_t bits = uint32_t {bytes[0]} | uint32_t {bytes[1]} << 8 | uint32_t {bytes[2]} << 16 |
                          uint32_t {bytes[3]} << 24;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // A stored infinity or NaN would reach the parameter as it is.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> ParseValueText(std::string_view text)
{
    // The clipboard's limit counts the terminator.
    if (text.size() >= kMaximumTextSize || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // A string_view need not end in a terminator, so a copy supplies one. The check for embedded
    // zeros above ensures that c_str() is not cut short.
    const std::string copy(text);
    const checked_value<float> value = String(copy.c_str()).Trimmed().ToFloat();
    // "inf" reads as a number too; no control takes it.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return *value;
}

bool Copy(Util::Clipboard::OwnerWindow owner, unsigned format, float value)
{
    const std::array<uint8_t, 4> bytes = EncodeValue(value);
    return Util::Clipboard::SetData(owner, format, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                    FormatValueText(value));
}

std::optional<float> Paste(Util::Clipboard::OwnerWindow owner, unsigned format)
{
    // Format 0 stands for a failed registration and goes straight to the text.
    if (format != 0 && Util::Clipboard::HasFormat(format)) {
        // An entry that is there but unusable ends the paste: its text is not tried.
        std::vector<uint8_t> data;
        if (!Util::Clipboard::GetData(owner, format, data, kMaximumDataSize))
            return std::nullopt;
        return DecodeValue(data);
    }
    const String text = Util::Clipboard::GetText(owner, kMaximumTextSize);
    if (text.IsEmpty())
        return std::nullopt;
    return ParseValueText(std::string_view(text.CStr(), text.Length()));
}

} // namespace UI::ValueClipboard
