#include "ui/core/ColorText.h"

namespace UI {

namespace {

checked_value<unsigned> ReadPair(const String& text, unsigned position)
{
    return text.Mid(position, 2u).ToUnsigned(16);
}

} // namespace

checked_value<unsigned> ColorFromString(const String& text)
{
    const String trimmed = text.Trimmed();
    const String digits = trimmed.StartsWith("#") ? trimmed.Mid(1) : trimmed;
    if (digits.Length() != 6 && digits.Length() != 9)
        return {};
    const checked_value<unsigned> red = ReadPair(digits, 0);
    const checked_value<unsigned> green = ReadPair(digits, 2);
    const checked_value<unsigned> blue = ReadPair(digits, 4);
    const checked_value<unsigned> alpha = digits.Length() == 9 ? ReadPair(digits, 7) : checked_value<unsigned>(255u);
    if (!red || !green || !blue || !alpha)
        return {};
    return *alpha << 24 | *red << 16 | *green << 8 | *blue;
}

String ColorToString(unsigned color, bool withHash)
{
    auto hex = [](unsigned byte) { return String::NumberUnsigned(byte & 0xFFu, 16, 2u); };
    String text = String("%1%2%3%4")
                      .Arg(withHash ? String("#") : String())
                      .Arg(hex(color >> 16))
                      .Arg(hex(color >> 8))
                      .Arg(hex(color));
    const unsigned alpha = color >> 24;
    if (alpha != 255)
        text += String(".%1").Arg(hex(alpha));
    return text;
}

} // namespace UI
