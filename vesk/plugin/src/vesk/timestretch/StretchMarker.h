#pragma once

#include <cstdint>

namespace DSP {

// An input position the engine follows onto the output timeline.
struct StretchMarker {
    int64_t inputPosition = 0;
    bool inputValid = false;
    int64_t outputPosition = 0;
    bool outputValid = false;
};

} // namespace DSP
