#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace DSP::Vesk {

// One voice's play position in one pool, as the audio side stamps it for the editor.
struct PlayheadCell {
    uint32_t tick = 0;
    bool tickValid = false;
    uint32_t delay = 0;
    bool delayValid = false;
    int64_t position = 0;
    bool positionValid = false;
    bool stretchStart = false;
};

// Rows are voices, columns pools; the snapshot fills a table of 32 rows only.
using PlayheadRow = std::array<PlayheadCell, 4>;
using PlayheadTable = std::vector<PlayheadRow>;

} // namespace DSP::Vesk
