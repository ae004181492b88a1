#pragma once

// The popups the editor places away from the control that opens them, and those it draws at a
// fixed opacity over the windows under them, each with why.
#include "WidgetWalk.h"

#include <vector>

namespace EditorWalk {

inline std::vector<DeclaredPlace> DeclaredPlaces()
{
    return {
        {"VeskView/Help Popup",
         "the help menu's layout puts it at 10,54 (93 x 201), under the patch strip's left end, wherever the \"?\" "
         "button is"},
        {"VeskView/Options View",
         "the options page's layout puts it at 10,30 (643 x 458), its face 23 rows below the gear button's bottom"},
        {"VeskView/About Popup", "the about box is centred over the root view, as every notice box is"},
        {"VeskView/Distortion Popup",
         "an effect's popup goes to its Edit button's top-left corner less (26, 177) in a pool's panel, (25, 177) in "
         "the master panel: its face ends 30 rows above the button"},
        {"VeskView/Key Map Popup",
         "the piano view keeps the key map popup at (frame width - 1040, frame height - 70 - its height): its face "
         "ends 29 rows above the Map button"},
    };
}

inline std::vector<DeclaredSeeThrough> DeclaredSeeThrough()
{
    return {
        {"*/Drop Down Popup", 242,
         "a drop-down's list draws its three background pieces at alpha 242, the knobs under it a shade through"},
    };
}

} // namespace EditorWalk
