#pragma once

// The children the editor places a pixel or so past their parent's box on purpose, each with how
// far it reaches out and why it lies there.
#include "WidgetWalk.h"

#include <vector>

namespace EditorWalk {

inline std::vector<DeclaredOutside> DeclaredOutsideChildren()
{
    return {
        {"*/TimeView/*Plus", 0, 1, 0, 0, "the time strip's \"Arrow Y OFfset\" of -1 sets every plus button at y -1"},
        {"*/TimeView/*Minus", 0, 1, 0, 0, "the time strip's \"Arrow Y OFfset\" of -1 sets every minus button at y -1"},
    };
}

} // namespace EditorWalk
