#pragma once

#include "ui/core/Geometry.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace UI {

// The root view's panel slots. Rectangles are inclusive; an unused slot is (0, 0, 0, 0).
namespace RootSlot {
enum : size_t {
    kGlobal = 0,
    kTools = 1,
    kGenPicker = 2,
    kSamplePanel = 3,
    kMasterPanel = 4,
    kPiano = 5,
    kMod = 6,
    kAllPoolsEmpty = 7,
    kPoolFrame = 8,
    kPoolEmpty = 9,
    kPoolWithSample = 10,
    kSampleButton = 13,
    kMasterButton = 14,
    kKeyboardButton = 16,
    kModButton = 17,
    kOpacitySlider = 18,
    kBrushSlider = 19,
    kEraserSlider = 20,
    kRightEdge = 21,
    kRightTabGap = 22,
    kSeparator = 23,
    kBottomEdge = 24,
    kBottomTabGap = 25,
    kTime = 26,
    kCount = 27,
};
}

// Panel visibility bits: 3 sample panel, 4 master panel, 5 piano view, 6 mod view.
using PanelBits = std::bitset<7>;
using RootLayout = std::array<Rect, RootSlot::kCount>;

// Everything the layout reads: the view's size, the panel and docking states, the sizes of the
// windows it places at their own size, and the metrics (absent ones empty).
struct RootLayoutInputs {
    struct Metrics {
        std::optional<int> toolsWidth, globalPanelHeight, interiorMargin, dropShadowOffset;
        std::optional<int> synthWidth, masterWidth, rightEdgeOffset, rightTabGapWidth;
        std::optional<int> keyboardHeight, modHeight, bottomEdgeHeight, bottomTabGapHeight;
        std::optional<int> bottomButtonOffset, opacityNudgeLeft, opacityNudgeDown, brushNudgeLeft, brushNudgeDown,
            eraserNudgeDown;
    };

    int width = 0;
    int height = 0;
    int32_t dockedPanel = 0;
    bool modViewDocked = true;
    Point sampleButton, masterButton, modButton, keyboardButton; // width, height
    int sampleTabY = 0;
    int masterTabY = 0;
    Point genPicker, opacitySlider, timeView; // width, height
    Point toolSlider;                         // the brush and eraser sliders: upright, at their own size
    bool timeViewVisible = false;
    bool poolLeftExtension = false;
    Metrics metrics;
};

// The metrics' defaults, as panel building registers them.
RootLayoutInputs::Metrics DefaultRootMetrics();

// The 27 rectangles for the given panel bits. Pure.
RootLayout ComputeRootLayout(const RootLayoutInputs& inputs, PanelBits bits);

} // namespace UI
