#pragma once

// The texts the editor draws over one another on purpose, and the windows whose face hides the
// texts under them, each with why.
#include "WidgetWalk.h"

#include <vector>

namespace EditorWalk {

inline std::vector<DeclaredTextOverlap> DeclaredTextOverlaps()
{
    return {};
}

inline std::vector<DeclaredCover> DeclaredCovers()
{
    return {
        {"VeskView/*Popup", "a popup draws its own background over the root view"},
        {"VeskView/Options View", "the options view is shown as a popup, on its own background"},
    };
}

} // namespace EditorWalk
