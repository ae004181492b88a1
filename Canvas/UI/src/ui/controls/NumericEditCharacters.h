#pragma once

#include <cstdint>
#include <vector>

namespace UI {

// What an inline editor for a number refuses: of codes 0-254, the Latin-1 letters,
// punctuation, symbols and separators and the white-space controls, but '.', '-' and ','.
// Digits stay, and so do Latin-1's other numbers and its soft hyphen, which are neither.
const std::vector<uint8_t>& NumericEditRefusedCharacters();

} // namespace UI
