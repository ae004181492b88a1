#include "ui/controls/NumericEditCharacters.h"

namespace UI {

const std::vector<uint8_t>& NumericEditRefusedCharacters()
{
    static const std::vector<uint8_t> refused = [] {
        std::vector<uint8_t> codes;
        for (int c = 0; c < 255; ++c) {
            // Latin-1's other numbers (superscripts, fractions) and the soft hyphen are neither
            // letters, punctuation, symbols nor separators.
            const bool numberOrFormat = c == 0xAD || c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE);
            const bool printable = (c >= 32 && c < 127) || (c >= 160 && !numberOrFormat);
            const bool whiteControl = c >= 9 && c <= 13;
            const bool kept = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ',';
            if ((printable || whiteControl) && !kept)
                codes.push_back(static_cast<uint8_t>(c));
        }
        return codes;
    }();
    return refused;
}

} // namespace UI
