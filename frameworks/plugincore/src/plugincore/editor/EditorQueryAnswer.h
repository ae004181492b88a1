#pragma once

#include <cstdint>

namespace UI {

// The default answer of the shell's editor query that the opacity module answers: a value of
// 0, present.
struct EditorQueryAnswer {
    int32_t value = 0;
    bool present = true;
};

} // namespace UI
