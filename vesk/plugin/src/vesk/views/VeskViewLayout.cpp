#include "vesk/views/VeskViewLayout.h"

#include <algorithm>

namespace UI {

namespace {

constexpr Rect kEmpty {0, 0, 0, 0};

void Move(Rect& rect, int dx, int dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

Rect Sized(int left, int top, const Point& size)
{
    return {left, left + size.x - 1, top, top + size.y - 1};
}

// Metrics come from layout files and sizes from windows: kept to a range where no sum of a few
// of them can overflow.
constexpr int kLimit = 1 << 20;
// The extended pool's frequency ruler keeps its labels in its right part: 41 pixels wide, labels
// ending 5 in from its right edge. Tahoma draws the widest ("500") 20 pixels wide, so the first
// 16 columns stay clear of them; fewer would push the sliders over the tool buttons' icons.
constexpr int kRulerLabelFreeWidth = 16;

int Bounded(int value)
{
    return std::clamp(value, -kLimit, kLimit);
}

void Bound(std::optional<int>& value)
{
    if (value)
        *value = Bounded(*value);
}

void Bound(Point& size)
{
    size = {Bounded(size.x), Bounded(size.y)};
}

RootLayoutInputs Bounded(RootLayoutInputs in)
{
    in.width = Bounded(in.width);
    in.height = Bounded(in.height);
    in.sampleTabY = Bounded(in.sampleTabY);
    in.masterTabY = Bounded(in.masterTabY);
    for (Point* size : {&in.sampleButton, &in.masterButton, &in.modButton, &in.keyboardButton, &in.genPicker,
                        &in.opacitySlider, &in.timeView})
        Bound(*size);
    auto& m = in.metrics;
    for (std::optional<int>* metric :
         {&m.toolsWidth, &m.globalPanelHeight, &m.interiorMargin, &m.dropShadowOffset, &m.synthWidth, &m.masterWidth,
          &m.rightEdgeOffset, &m.rightTabGapWidth, &m.keyboardHeight, &m.modHeight, &m.bottomEdgeHeight,
          &m.bottomTabGapHeight, &m.bottomButtonOffset, &m.opacityNudgeLeft, &m.opacityNudgeDown, &m.brushNudgeLeft,
          &m.brushNudgeDown, &m.eraserNudgeDown})
        Bound(*metric);
    return in;
}

} // namespace

RootLayoutInputs::Metrics DefaultRootMetrics()
{
    RootLayoutInputs::Metrics m;
    m.toolsWidth = 39;
    m.globalPanelHeight = 60;
    m.interiorMargin = 10;
    m.dropShadowOffset = 6;
    m.synthWidth = 202;
    m.masterWidth = 205;
    m.rightEdgeOffset = 2;
    m.rightTabGapWidth = 3;
    m.keyboardHeight = 77;
    m.modHeight = 183;
    m.bottomEdgeHeight = 2;
    m.bottomTabGapHeight = 6;
    m.bottomButtonOffset = 14;
    m.opacityNudgeLeft = 127;
    m.opacityNudgeDown = 26;
    m.brushNudgeLeft = -4;
    m.brushNudgeDown = 150;
    m.eraserNudgeDown = 211;
    return m;
}

RootLayout ComputeRootLayout(const RootLayoutInputs& given, PanelBits bits)
{
    const RootLayoutInputs in = Bounded(given);
    using namespace RootSlot;
    RootLayout r;
    r.fill(kEmpty);
    const auto& m = in.metrics;

    // Docked panel 2 takes the sample drawer's and the keyboard's place; the mod view only counts docked.
    const bool sample = bits[3] && in.dockedPanel != 2;
    const bool master = bits[4];
    const bool piano = bits[5] && in.dockedPanel != 2;
    const bool mod = bits[6] && in.modViewDocked && in.dockedPanel != 2;

    const bool right = m.synthWidth && m.masterWidth && m.rightEdgeOffset && m.rightTabGapWidth;
    if (right) {
        const int tg = *m.rightTabGapWidth + (sample ? 1 : 0);
        const int j = sample || master ? tg : tg + 3;
        const Point s = in.sampleButton, ms = in.masterButton;
        r[kSampleButton] = {0, s.x - 1, in.sampleTabY, in.sampleTabY + s.y - 1};
        r[kMasterButton] = {0, ms.x - 1, s.y + in.masterTabY, s.y + in.masterTabY + ms.y - 1};
        r[kRightTabGap] = {s.x - 2, s.x - 3 + j, 0, 0};
        const int sampleLeft = r[kRightTabGap].right;
        r[kSamplePanel] = {sampleLeft, sampleLeft + *m.synthWidth - 1, 0, 0};
        r[kSeparator] = {r[kSamplePanel].right, r[kSamplePanel].right + 2, 0, 0};
        const int masterLeft = sample ? r[kSeparator].right : r[kSamplePanel].left - 2;
        r[kMasterPanel] = {masterLeft, masterLeft + *m.masterWidth - 1, 0, 0};
        const int edgeLeft = master   ? r[kMasterPanel].right - 1
                             : sample ? r[kSamplePanel].right - 1
                                      : r[kSamplePanel].left;
        r[kRightEdge] = {edgeLeft, edgeLeft + *m.rightEdgeOffset - 1, 0, 0};
    }

    const bool bottom = m.keyboardHeight && m.modHeight && m.bottomEdgeHeight && m.bottomTabGapHeight;
    if (bottom) {
        const int y = m.bottomButtonOffset.value_or(0);
        const Point d = in.modButton, p = in.keyboardButton;
        r[kModButton] = {y, y + d.x - 1, 0, d.y - 1};
        r[kKeyboardButton] = {y + d.x, y + d.x + p.x - 1, 0, p.y - 1};
        const int gapTop = p.y - 6;
        r[kBottomTabGap] = {0, 0, gapTop, gapTop + *m.bottomTabGapHeight - 1};
        r[kMod] = {0, 0, r[kBottomTabGap].bottom, r[kBottomTabGap].bottom + *m.modHeight - 1};
        const int pianoTop = mod ? r[kMod].bottom + 1 : r[kBottomTabGap].bottom - 1;
        r[kPiano] = {0, 0, pianoTop, pianoTop + *m.keyboardHeight - 1};
        const int edgeTop = piano ? r[kPiano].bottom + 1 : mod ? r[kMod].bottom : r[kBottomTabGap].bottom;
        r[kBottomEdge] = {0, 0, edgeTop, edgeTop + *m.bottomEdgeHeight - 1};
    }

    if (!m.toolsWidth || !m.globalPanelHeight || !m.interiorMargin)
        return r;
    const int tw = *m.toolsWidth, gh = *m.globalPanelHeight, margin = *m.interiorMargin;
    const int w = in.width, h = in.height;

    const int rw = r[kRightEdge].right - r[kMasterButton].left;
    const int bh = r[kBottomEdge].bottom - r[kKeyboardButton].top;
    const int t = in.timeViewVisible ? in.timeView.y : 0;

    r[kPoolFrame] = {tw, w - 2 - rw, gh, h - 4 - bh};
    Rect pool = r[kPoolFrame];
    pool.left += margin;
    pool.right += m.dropShadowOffset.value_or(0) - margin;
    pool.top += margin;
    if (in.timeViewVisible && t != 0)
        pool.bottom -= 3 + t;
    r[kAllPoolsEmpty] = r[kPoolEmpty] = r[kPoolWithSample] = pool;
    if (in.poolLeftExtension)
        r[kPoolWithSample].left -= 25;

    r[kGlobal] = {0, (w - 1) - 207, 0, gh - 1};
    r[kTools] = {0, tw - 1, gh + 2, h + 1};

    if (right) {
        for (const size_t i :
             {kSamplePanel, kMasterPanel, kSampleButton, kMasterButton, kRightEdge, kRightTabGap, kSeparator})
            Move(r[i], r[kPoolFrame].right + 1, gh + 2);
        for (const size_t i : {kSamplePanel, kMasterPanel, kRightEdge, kRightTabGap, kSeparator})
            r[i].bottom = r[i].top + (h - gh - 2) - 1;
    }
    if (bottom) {
        for (const size_t i : {kPiano, kMod, kKeyboardButton, kModButton, kBottomEdge, kBottomTabGap})
            Move(r[i], tw + 2, r[kPoolFrame].bottom + 3);
        for (const size_t i : {kPiano, kMod, kBottomEdge, kBottomTabGap})
            r[i].right = r[i].left + (r[kRightTabGap].left - 4 - tw) - 1;
    }

    const Rect& p9 = r[kPoolEmpty];
    const int g = in.timeViewVisible ? 2 : 0;
    r[kTime] = {p9.left, p9.right, p9.bottom + 1 + g, p9.bottom + g + in.timeView.y};

    r[kGenPicker] = Sized(w - in.genPicker.x, 0, in.genPicker);

    const Point slider = in.opacitySlider;
    r[kOpacitySlider] = Sized(p9.right - m.opacityNudgeLeft.value_or(0), p9.bottom + m.opacityNudgeDown.value_or(0),
                              slider);
    // Upright sliders at their own size, ending short of the pool: at the opacity slider's lying
    // size, or further right, they would reach over the frequency ruler and the time strip. The
    // extended pool's ruler reaches into the tools column's margin; there they end before its
    // labels, their thin outline crossing the tool buttons as it does without the extension.
    const int clearUpTo = in.poolLeftExtension ? r[kPoolWithSample].left + kRulerLabelFreeWidth : p9.left;
    const int brushLeft = std::min(r[kTools].right + m.brushNudgeLeft.value_or(0), clearUpTo - in.toolSlider.x);
    // Nor do they reach down past the pools: the lower drawers' tabs start there, the first of
    // them under the sliders' column.
    const auto sliderTop = [&](const std::optional<int>& nudge) {
        return std::min(r[kTools].top + nudge.value_or(0), r[kPoolFrame].bottom - in.toolSlider.y + 1);
    };
    r[kBrushSlider] = Sized(brushLeft, sliderTop(m.brushNudgeDown), in.toolSlider);
    r[kEraserSlider] = Sized(brushLeft, sliderTop(m.eraserNudgeDown), in.toolSlider);
    return r;
}

} // namespace UI
