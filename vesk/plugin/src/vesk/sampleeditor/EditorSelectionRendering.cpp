// How the selection mouse handler shows the selection: marching ants along every outline,
// the stroke being drawn, and the stencil (a mask of the selected area) for the spectrogram.

#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"

#include "dsp/selection/Region.h"
#include "kvbase/util/text/String.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/MemoryDrawContext.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// Dash and gap add up to a pattern of 10 pixels. The wrap of antsPhase_ in AnimationTick is
// written as a plain 10, so a change here needs one there as well.
constexpr float kDash = 5.0f;
constexpr float kGap = 5.0f;
constexpr float kAntsGamma = 0.7f;
constexpr uint32_t kStencilColor = 0xFFFF0000u;

// One straight edge through pixel centres, clipped to its own bounds.
struct Edge {
    float x0, y0, x1, y1;
    Rect Bounds() const
    {
        // The coordinates lie on pixel centres, so for positive values the cast drops the half and
        // gives the pixel itself: 12.5 becomes column 12. Both ends are included.
        return {int(std::min(x0, x1)), int(std::max(x0, x1)), int(std::min(y0, y1)), int(std::max(y0, y1))};
    }
};

// The visible edges of a rectangle record; the top and bottom stop a pixel short of a drawn side.
std::vector<Edge> VisibleEdges(const SelectionOutline& o)
{
    const float l = float(o.bounds.left) + 0.5f, r = float(o.bounds.right) + 0.5f;
    const float t = float(o.bounds.top) + 0.5f, b = float(o.bounds.bottom) + 0.5f;
    // The vertical sides own the corner pixels, and trimming the horizontal edges keeps those
    // pixels from being stroked twice. With left 10 and right 20 the sides run at 10.5 and 20.5,
    // and the top goes from 11.5 to 19.5.
    const float hl = o.hiddenLeft ? l : l + 1.0f, hr = o.hiddenRight ? r : r - 1.0f;
    std::vector<Edge> edges;
    if (!o.hiddenTop)
        edges.push_back({hl, t, hr, t});
    if (!o.hiddenBottom)
        edges.push_back({hl, b, hr, b});
    if (!o.hiddenLeft)
        edges.push_back({l, t, l, b});
    if (!o.hiddenRight)
        edges.push_back({r, t, r, b});
    return edges;
}

// The part of an edge within the stroke's reach of a clip, and how far along the edge it starts.
struct NearStretch {
    float xs[2];
    float ys[2];
    double from;
};

// Cuts an edge down to the part near the visible area, so that a long edge in a deep zoom does not
// cost dashes nobody sees. Edges are horizontal or vertical, so one axis is enough. An edge
// without length or without a part in reach comes back whole.
NearStretch StretchNear(const Edge& e, const Rect& visible)
{
    NearStretch near {{e.x0, e.x1}, {e.y0, e.y1}, 0.0};
    const bool across = e.x0 != e.x1;
    const float start = across ? e.x0 : e.y0, end = across ? e.x1 : e.y1;
    if (start == end)
        return near;
    const float lo = float((across ? visible.left : visible.top) - AntsPath::kReach);
    // The right and bottom bounds are inclusive pixels, so one is added to reach their far side
    // before the stroke's reach.
    const float hi = float((across ? visible.right : visible.bottom) + 1 + AntsPath::kReach);
    const float first = start < end ? std::max(start, lo) : std::min(start, hi);
    const float last = start < end ? std::min(end, hi) : std::max(end, lo);
    if ((start < end) ? first >= last : first <= last)
        return near;
    // The skipped length is added to the dash phase, so the pattern looks as if it had been drawn
    // from the edge's own start. An edge from 0.5 that is cut at 300.5 starts 300 pixels into its
    // pattern.
    near.from = std::fabs(double(first) - start);
    (across ? near.xs : near.ys)[0] = first;
    (across ? near.xs : near.ys)[1] = last;
    return near;
}

// A missing canvas or an unknown name gives 0. For the zoom colours this also means an alpha of 0.
uint32_t PaletteColour(Canvas* canvas, const char* name)
{
    return canvas ? canvas->GetPaletteColor(String(name)).value_or(0u) : 0u;
}

} // namespace

// The colours are cached for drawing, so this has to run again after a palette change. The whole
// handler is then repainted.
void EditorSelectionMouseHandler::RefreshColours()
{
    antsLight_ = PaletteColour(GetCanvas(), "VeskSelectionOverlayMarchingAntsLightColor");
    antsDark_ = PaletteColour(GetCanvas(), "VeskSelectionOverlayMarchingAntsDarkColor");
    zoomFill_ = PaletteColour(GetCanvas(), "VeskSelectionOverlayZoomFillColor");
    zoomOutline_ = PaletteColour(GetCanvas(), "VeskSelectionOverlayZoomOutlineColor");
    InvalidateAll();
}

void EditorSelectionMouseHandler::Draw(DrawContext& context)
{
    if (delegate_) {
        DrawMarchingAnts(context);
        for (const SelectionOutline& outline : dragOutlines_)
            DrawDragOutline(context, outline);
        DrawStrokePath(context);
    }
    Window::Draw(context);
}

void EditorSelectionMouseHandler::DrawMarchingAnts(DrawContext& context)
{
    if (!delegate_->GetSelection() || outlines_.empty())
        return;
    const double started = clock_();
    const Point origin = context.GetOrigin();
    const Rect clip = context.GetClipRect();
    // The clip comes in the context's coordinates and the outlines are in the handler's, so the
    // origin is subtracted before the two are compared.
    const Rect visible {clip.left - origin.x, clip.right - origin.x, clip.top - origin.y, clip.bottom - origin.y};
    // One renderer kept across draws keeps its gamma table; it draws only into memory contexts.
    if (dynamic_cast<MemoryDrawContext*>(&context) == nullptr)
        return;
    if (antsRenderer_)
        antsRenderer_->Attach(context);
    else
        antsRenderer_ = std::make_unique<AGGRenderer>("SelectionRenderer", context);
    AGGRenderer& renderer = *antsRenderer_;
    // The dark pass is shifted by one dash, so that its dashes fall into the gaps of the light
    // pass and the line has no holes.
    const std::pair<uint32_t, float> passes[] = {{antsLight_, antsPhase_}, {antsDark_, antsPhase_ + kDash}};
    for (size_t k = 0; k < outlines_.size(); ++k) {
        const SelectionOutline& outline = outlines_[k];
        if (outline.IsEmpty() || outline.bounds.Intersect(visible).Width() <= 0 ||
            outline.bounds.Intersect(visible).Height() <= 0)
            continue;
        if (outline.rectangle) {
            // An edge is clipped to its own bounds, so one that misses the clip draws nothing, and
            // of the others only the stretch near the clip is dashed, from where the edge's
            // pattern stands there.
            for (const Edge& e : VisibleEdges(outline)) {
                if (e.Bounds().Intersect(visible).IsEmpty())
                    continue;
                const NearStretch near = StretchNear(e, visible);
                for (const auto& [colour, phase] : passes) {
                    const AGGRenderer::DashedRun run {near.xs, near.ys, 2, double(phase) + near.from};
                    renderer.StrokeDashedRuns({run}, 1.0f, e.Bounds(), colour, kDash, kGap, kAntsGamma);
                }
            }
            continue;
        }
        // Only the stretches of the rings near the clip, each dashed from where the whole
        // ring's pattern stands there.
        const Rect near = outline.bounds.Intersect(visible);
        for (const auto& [colour, phase] : passes) {
            antsRuns_.clear();
            // The path at index k belongs to the outline at index k, so both lists have to be
            // rebuilt together.
            antsPaths_[k].RunsNear(outline, near, phase, kDash + kGap, antsRuns_);
            renderer.StrokeDashedRuns(antsRuns_, 1.0f, outline.bounds, colour, kDash, kGap, kAntsGamma);
        }
    }
    // Several partial draws may fall between two ticks, so their times are added up. AnimationTick
    // takes the sum and sets it back to 0.
    drawTime_ += float(clock_() - started);
}

// Shows the stroke in progress as a line of light and dark dashes that stand still. Points are
// placed in lane 0, and fewer than two of them make no line.
void EditorSelectionMouseHandler::DrawStrokePath(DrawContext& context)
{
    const auto& points = drawn_.GetPoints();
    if (points.size() < 2)
        return;
    const TimeScale& time = delegate_->GetTimeScale();
    const FreqScale& freq = delegate_->GetFreqScale();
    const double limit = freq.GetLimits().last;
    std::vector<float> xs, ys;
    for (const Math::FloatPoint& p : points) {
        xs.push_back(float(time.PositionToPixelF(p.x, false).value + 0.5));
        // Frequencies are held between 0 and the upper limit before the conversion, so a stroke
        // that leaves the lane is drawn along its border. The half moves the point to the pixel's
        // centre.
        ys.push_back(float(freq.ValueToPixel(0, std::clamp(p.y, 0.0, limit)) + 0.5));
    }
    AGGRenderer renderer("SelectionRenderer", context);
    const Rect all = LocalBounds();
    renderer.StrokeDashedPaths(xs, ys, {}, 1.0f, all, antsDark_, kDash, kGap, kDash, kAntsGamma, false);
    renderer.StrokeDashedPaths(xs, ys, {}, 1.0f, all, antsLight_, kDash, kGap, 0.0f, kAntsGamma, false);
}

void EditorSelectionMouseHandler::DrawDragOutline(DrawContext& context, const SelectionOutline& outline)
{
    if (outline.IsEmpty())
        return;
    const Rect& r = outline.bounds;
    // The palette colour keeps its alpha in the top byte. The draw call takes colour and alpha
    // separately, so the colour is made opaque and the alpha is passed beside it.
    context.DrawRect(r, 1, zoomFill_ | 0xFF000000u, zoomFill_ >> 24);
    const uint32_t dot = zoomOutline_ | 0xFF000000u;
    const unsigned alpha = zoomOutline_ >> 24;
    // Steps of two pixels give a dotted line. Hidden sides are skipped in both loops.
    for (int x = r.left; x <= r.right; x += 2) {
        if (!outline.hiddenTop)
            context.BlendPixel({x, r.top}, dot, alpha);
        if (!outline.hiddenBottom)
            context.BlendPixel({x, r.bottom}, dot, alpha);
    }
    for (int y = r.top; y <= r.bottom; y += 2) {
        if (!outline.hiddenLeft)
            context.BlendPixel({r.left, y}, dot, alpha);
        if (!outline.hiddenRight)
            context.BlendPixel({r.right, y}, dot, alpha);
    }
}

// Moves the ants and fades the brush cursor. The slower the recent drawing, the fewer ticks lead
// to a repaint, so large selections do not use up the interface's time.
void EditorSelectionMouseHandler::AnimationTick()
{
    // Ticks without any drawing leave the average alone. Otherwise it moves a fifth of the way:
    // from 0.010 with a draw of 0.020 it goes to 0.012.
    if (drawTime_ != 0.0f)
        smoothedDrawTime_ += (drawTime_ - smoothedDrawTime_) * 0.2f;
    drawTime_ = 0.0f;
    const float s = smoothedDrawTime_;
    const float load = s <= 0.005f ? 0.0f : s >= 0.03f ? 1.0f : (s - 0.005f) / 0.025f;
    // The load runs from 0 at 0.005 to 1 at 0.03, which gives a repaint on every tick up to every
    // ninth. A smoothed time of 0.0175 is a load of 0.5 and means every fifth tick.
    const int every = int(std::nearbyint(load * 8.0f + 1.0f)); // halves to even
    if (++ticks_ >= every) {
        ticks_ = 0;
        // The step grows with the square root of the interval, from 0.3 at every tick to 0.9 at
        // every ninth, so slower repaints do not turn into large jumps.
        antsPhase_ += std::min(0.3f * std::sqrt(float(every)), 2.0f);
        if (antsPhase_ >= 10.0f)
            antsPhase_ -= 10.0f;
        for (const SelectionOutline& outline : outlines_) {
            if (outline.IsEmpty())
                continue;
            // For a rectangle just the four edge lines are invalidated below, which spares
            // repainting its inside. Other shapes can have edges anywhere within their bounds.
            if (!outline.rectangle) {
                Invalidate(outline.bounds);
                continue;
            }
            const Rect& r = outline.bounds;
            for (const Rect& edge : {Rect {r.left, r.right, r.top, r.top}, Rect {r.left, r.right, r.bottom, r.bottom},
                                     Rect {r.left, r.left, r.top, r.bottom}, Rect {r.right, r.right, r.top, r.bottom}})
                Invalidate(edge);
        }
    }
    if (fadeEnd_) {
        const double left = *fadeEnd_ - clock_();
        // Fully opaque until half a unit of the clock is left, then linear down to 0: with 0.25
        // left the alpha is 127. Reaching 0 clears the end time, so later ticks leave the cursor
        // alone.
        const int alpha = left >= 0.5 ? 255 : left <= 0.0 ? 0 : int(255.0 - 255.0 * (0.5 - left) / 0.5);
        brushCursor_->SetAlpha(uint8_t(alpha));
        brushCursor_->Refresh();
        if (alpha == 0)
            fadeEnd_.reset();
    }
}

// Fills the selected area into a bitmap and publishes it through StencilChanged. Without a
// selection, outlines or a size it returns early, sends no signal and leaves stencil_ as it was.
void EditorSelectionMouseHandler::RenderStencil()
{
    const RegionPtr selection = delegate_ ? delegate_->GetSelection() : nullptr;
    if (!selection || outlines_.empty() || Width() <= 0 || Height() <= 0)
        return;
    stencilContext_->SetSize({Width(), Height()});
    // The clip is opened to the whole new size before clearing, so that nothing of an earlier
    // stencil remains.
    stencilContext_->SetClipRect(LocalBounds());
    stencilContext_->Clear();
    AGGRenderer renderer("SelectionRenderer", *stencilContext_);
    // Nothing is filled right of the column one minute after the selection's start, while that
    // column is in view; without a sample rate there is no minute and no cut.
    std::optional<int> cut;
    const auto bounds = selection->GetTimeBounds();
    const checked_value<uint32_t> perMinute = delegate_->GetFramesPerMinute();
    if (!bounds.IsEmpty() && perMinute) {
        const auto column = delegate_->GetTimeScale().SamplePositionToPixel(
            uint64_t(std::max<int64_t>(bounds.first, 0)) + *perMinute, true);
        if (column.valid)
            cut = int(column.value);
    }
    for (const SelectionOutline& outline : outlines_) {
        if (outline.IsEmpty())
            continue;
        Rect clip = outline.bounds;
        if (outline.rectangle) {
            // A hidden side is pushed out by one pixel, so that the soft edge of the fill lies
            // beyond the clip. With a hidden left side at 10 the fill starts at 9.5 and column 10
            // is covered completely, while a drawn side starts at 10.5.
            float l = float(outline.bounds.left) + 0.5f - (outline.hiddenLeft ? 1.0f : 0.0f);
            float r = float(outline.bounds.right) + 0.5f + (outline.hiddenRight ? 1.0f : 0.0f);
            const float t = float(outline.bounds.top) + 0.5f - (outline.hiddenTop ? 1.0f : 0.0f);
            const float b = float(outline.bounds.bottom) + 0.5f + (outline.hiddenBottom ? 1.0f : 0.0f);
            if (cut)
                r = std::min(r, float(*cut) + 0.5f);
            if (cut)
                clip.right = std::min(clip.right, *cut);
            const std::vector<float> xs {l, r, r, l}, ys {t, t, b, b};
            renderer.FillPaths(xs, ys, {}, clip, kStencilColor);
        } else {
            if (cut)
                clip.right = std::min(clip.right, *cut);
            renderer.FillPaths(outline.xs, outline.ys, outline.holes, clip, kStencilColor);
        }
    }
    // The bitmap and the flag are set before the signal, so listeners that look at the handler
    // find the new state.
    stencil_ = stencilContext_->GrabBitmap();
    stencilPublished_ = true;
    StencilChanged(stencil_);
}

} // namespace UI
