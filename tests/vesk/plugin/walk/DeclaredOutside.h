/*
 * Two tables of expected layout exceptions, built as plain data: neither function measures a
 * window or checks a layout itself. Each entry pairs a slash-separated window path, with * for the
 * parts that vary, with a written reason, and the first table adds pixel amounts. Both functions
 * are inline so that several sources can include the header, and each call builds a new vector, so
 * callers share no state.
 */
#pragma once

// The children the editor places a pixel or so past their parent's box on purpose, each with how
// far it reaches out and why it lies there; and the windows that draw only their children.
#include "WidgetWalk.h"

#include <vector>

namespace EditorWalk {

// The four numbers are the pixels past the parent's left, top, right and bottom edges, in that
// order; 0 means no overhang declared on that side. They follow from the layout figures quoted in
// the reasons, so a change to a position or size there changes the number too.
inline std::vector<DeclaredOutside> DeclaredOutsideChildren()
{
    // An overhang is position plus size less the parent's size: the wheels give 23 + 67 - 77 = 13
    // at the bottom, the distortion type 51 + 172 - 205 = 18 on the right. A negative position
    // gives the left or top number directly, as -5 gives 5. Where a parent has two heights the
    // larger overhang is declared: Sample3 ends at 252, 2 past 250 but 14 past 238.
    return {
        {"*/TimeView/*Plus", 0, 1, 0, 0, "the time strip's \"Arrow Y OFfset\" of -1 sets every plus button at y -1"},
        {"*/TimeView/*Minus", 0, 1, 0, 0, "the time strip's \"Arrow Y OFfset\" of -1 sets every minus button at y -1"},
        {"*/PianoView/PianoRollKeyboard", 0, 0, 0, 3,
         "the keyboard's \"Keyboard Y Offset\" of 13 and height of 67 end 3 rows below the 77-high keyboard strip"},
        {"*/PianoView/* Wheel", 0, 0, 0, 13,
         "the wheels, 67 high at y 23, end 13 rows below the 77-high keyboard strip"},
        {"*/Key Map View/Track * End Scrub", 0, 0, 5, 0,
         "each row's 30-wide end field stands at x = (935 - 5) - 20 in the 935-wide key map; its note, drawn "
         "from its left, stays inside"},
        {"*/Sample Load Area/File System Button", 0, 0, 1, 0, "27 wide at x 190 in the 216-wide load area"},
        {"*/Sample Load Area/Sample Label", 0, 0, 0, 3, "25 high at y 5 in the 27-high load area"},
        {"*/Preset Control/Preset Next Button", 0, 0, 0, 2, "24 x 22 at y 12 in the 32-high preset strip"},
        {"*/GenPickerView/Balance * Readout Text", 0, 0, 0, 22,
         "the balance knobs, 29 high at y 31, fill the 60-high picker to its bottom: their readouts fall below it"},
        {"MixerView/Master Panel", 0, 0, 1, 0,
         "the mixer's strips are a fifth of its width each from x 7 on, the master strip 2 pixels left of the last "
         "pool strip's right edge: 1 pixel past the 1033-wide mixer"},
        {"VeskView/ToolsView", 0, 0, 0, 2, "the root view's tools rectangle ends two rows below the view"},
        {"VeskView/Modulation View/LFO View", 0, 0, 0, 1,
         "the LFO view is 182 high at y 2 (the undocked height, 189, is that height - 1 + 8) in the 183-high docked "
         "modulation view"},
        {"*/Frequency Ruler/Freq Ruler Unit Label", 0, 0, 0, 1,
         "the product ruler sets \"Hz\" at x 26 with its top 12 rows above the last row of lane 0; our label font's "
         "box is 14 rows high, so on a one-lane ruler it ends a row below the ruler"},
        {"*/Preset View/Macro View", 0, 5, 0, 0, "the preset view's layout sets its macro view at 534, -5"},
        {"*/Preset View/Sample3 Pool View", 0, 0, 0, 14,
         "the last of the 100-high pool views stands at y 152: past the 250-high layout by 2 and past the "
         "238 rows the docked view keeps (dialog 284 high less 46)"},
        {"*/Sample* Pool View/Sample Select Drop Down", 0, 0, 0, 1,
         "the drop-down, 100 high at y 1, holds its list in the 100-high pool view"},
        {"*/Sample* Pool View/Load Sample Button", 1, 0, 0, 0, "the pool view's layout sets its Load button at x -1"},
        {"*/Distortion Panel/Distortion Type", 0, 0, 18, 0,
         "the type drop-down's box, 172 wide at x 51, holds its 106-wide list; the panel is 205 wide"},
    };
}

inline std::vector<DeclaredFrame> DeclaredFrames()
{
    // An entry here carries no distances, because it describes the window's own box, which is
    // larger than what is drawn in it.
    return {
        {"* MIDI Map Control", "the MIDI-learn overlay is a strip as wide as its field may grow, centred under its "
                               "widget; only its field and clear button draw"},
    };
}

} // namespace EditorWalk
