// The overlay's markers: the start line, the playheads, the loop lines and the cross-fade zones.
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/display/TimeScale.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/selection/Region.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "zoriduz/audio/Clip.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace UI {

namespace {

// Edges are left, right, top, bottom and inclusive, so a right edge below the left one means
// nothing to draw, while left equal to right is still one column.
constexpr Rect kEmpty {0, -1, 0, -1};
constexpr int kDashPeriod = 9;
// Rows 0 to 4 of every period take the line's colour and rows 5 to 8 the gap colour.
constexpr int kDashOn = 5;

// The pool's parameter of that kind, or an empty handle (which reads as the kind's zero).
template <typename Handle> Handle Lookup(const DSP::ElementParamMap& map, const char* pattern, uint32_t pool)
{
    const auto it = map.find(String(pattern).ArgUInt(pool));
    // get_if gives null when the entry holds another kind of parameter, so a mismatched kind ends
    // in the same empty handle as a missing name.
    const Handle* handle = it == map.end() ? nullptr : std::get_if<Handle>(&it->second);
    return handle ? *handle : Handle();
}

// Adds one column on each side for invalidation. An empty rectangle is passed through, because
// widening {0, -1} would turn it into the two real columns -1 and 0.
Rect Widened(const Rect& r)
{
    return r.IsEmpty() ? r : Rect {r.left - 1, r.right + 1, r.top, r.bottom};
}

} // namespace

// Reads the palette again. A missing canvas or an unknown name gives 0, whose alpha byte is zero.
// The zones hold copies of their colours and so are worked out again, while the other colours are
// read only in Draw and need just the repaint.
void EditorSelectionOverlay::RefreshColours()
{
    Canvas* canvas = GetCanvas();
    const auto colour = [canvas](const char* name) {
        return canvas ? canvas->GetPaletteColor(String(name)).value_or(0u) : 0u;
    };
    startColour_ = colour("VeskSelectionOverlayAnchorColor");
    loopColour_ = colour("VeskSelectionOverlayLoopLinesColor");
    playheadColour_ = colour("VeskSelectionOverlayPlayheadColor");
    validLine_ = colour("VeskSelectionOverlayXFadeValidLineColor");
    validFill_ = colour("VeskSelectionOverlayXFadeValidFillColor");
    invalidLine_ = colour("VeskSelectionOverlayXFadeInvalidLineColor");
    invalidFill_ = colour("VeskSelectionOverlayXFadeInvalidFillColor");
    gapColour_ = colour("VeskSelectionOverlayInterDashColor");
    UpdateCrossfadeDisplay();
    InvalidateAll();
}

void EditorSelectionOverlay::RefreshMarkers()
{
    UpdateStartMarker(false);
    UpdateLoopLines();
    UpdateCrossfadeDisplay();
}

// Looks the four parameters up by name once per element and keeps the handles. The cache is keyed
// by a weak pointer: a destroyed element locks to null, which cannot equal a live one, so a new
// element leads to a new lookup. The element must not be null, and callers check this first.
const EditorSelectionOverlay::LoopParams&
EditorSelectionOverlay::GetLoopParams(const std::shared_ptr<DSP::Vesk::VeskElement>& element) const
{
    if (loopParams_.element.lock() == element)
        return loopParams_;
    const DSP::ElementParamMap& map = element->GetParamMap();
    loopParams_.enabled = Lookup<DSP::ElementParam<bool>>(map, "Pool%1_Loop_Enabled", pool_);
    loopParams_.crossfadeLength = Lookup<DSP::ElementParam<float>>(map, "Pool%1_XFade_Length", pool_);
    loopParams_.startOffset = Lookup<DSP::ElementParam<float>>(map, "Pool%1_Start_Offset", pool_);
    loopParams_.playbackMode = Lookup<DSP::ElementParamEnum>(map, "Pool%1_Playback_Mode", pool_);
    // The map stays empty until the element's registration is finished: looked up again then.
    loopParams_.element = map.empty() ? std::weak_ptr<DSP::Vesk::VeskElement>() : element;
    return loopParams_;
}

bool EditorSelectionOverlay::IsLoopEnabled() const
{
    const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
    return element && GetLoopParams(element).enabled.GetValue(DSP::ChangeOrigin::kSideUI);
}

// Both ends of the visible range count as visible. A position outside it gives no pixel at all
// instead of one clamped to the border, so a marker scrolled out disappears.
std::optional<int32_t> EditorSelectionOverlay::VisiblePixel(uint64_t position) const
{
    const auto visible = time_->GetVisibleRange();
    if (position < visible.first || position > visible.last)
        return std::nullopt;
    const auto pixel = time_->SamplePositionToPixel(position, true);
    return pixel.valid ? std::optional<int32_t>(int32_t(pixel.value)) : std::nullopt;
}

// Works out the start frame and then its column. When the frame is the one from the last call it
// returns before touching the column, so after a scroll, zoom or resize that leaves the frame
// alone only a forced call moves the line.
void EditorSelectionOverlay::UpdateStartMarker(bool forced)
{
    const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
    const auto visible = time_->GetVisibleRange();
    if (visible.IsEmpty() || !element || !element->GetPoolSample(pool_))
        return;
    const auto clip = element->GetPoolClip(pool_);
    if (!clip)
        return;
    float offset = GetLoopParams(element).startOffset.GetValue(DSP::ChangeOrigin::kSideUI);
    const uint32_t mode = GetLoopParams(element).playbackMode.GetValue(DSP::ChangeOrigin::kSideUI);
    const double length = double(clip->GetFrameCount());
    const auto selection = element->GetPoolSelection(pool_);
    // Modes 2 and 3 measure the offset backwards from the end, the others forwards from the
    // beginning. With 1000 frames, no selection and an offset of 100, the reversed start is frame
    // 900.
    const bool reversed = mode == 2 || mode == 3;
    // Only without any selection does a reversed start count from the clip's end.
    if (reversed && length > double(offset) && !selection)
        offset = float(length - double(offset));
    // A negative offset counts as 0, as it cannot be converted to an unsigned frame.
    uint64_t p = offset > 0.0f ? uint64_t(offset) : 0;
    // Inside a selection the offset counts from the selection's own end: with frames 100 to 500
    // and an offset of 20, the start is 120 forwards and 480 reversed.
    if (selection && !selection->IsEmpty()) {
        const auto range = selection->GetTimeRange();
        p = reversed ? range.last - p : range.first + p;
    }
    if (!forced && startPosition_ && *startPosition_ == p)
        return;
    startPosition_ = p;
    std::optional<int32_t> column;
    // The line stands on the boundary before frame p, hence the half frame taken off below. At the
    // first visible frame that boundary lies left of the view and would give no column, so it is
    // pinned to column 0. One frame past the view is pinned to the last column, which keeps a
    // start at the very end visible.
    if (p == visible.first) {
        column = 0;
    } else if (p == visible.last + 1) {
        column = Width() - 1;
    } else if (const auto pixel = time_->PositionToPixel(double(p) - 0.5, true); pixel.valid) {
        column = int32_t(pixel.value);
    }
    // The old and the new column are both repainted, and nothing is when the column stays the
    // same.
    if (column != startColumn_) {
        if (startColumn_)
            Invalidate(Column(*startColumn_));
        if (column)
            Invalidate(Column(*column));
    }
    startColumn_ = column;
}

// Rebuilds the list of columns from nothing: the old columns are invalidated before the list is
// cleared, as afterwards nobody knows where they were. Draw uses the stored columns, so they hold
// until the next call.
void EditorSelectionOverlay::UpdatePlayheads()
{
    const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
    if (!element || !element->GetPoolSample(pool_))
        return;
    for (const int32_t x : playheads_)
        Invalidate(Column(x));
    playheads_.clear();
    const auto add = [this](uint64_t position) {
        if (const auto x = VisiblePixel(position)) {
            playheads_.push_back(*x);
            Invalidate(Column(*x));
        }
    };
    for (uint32_t voice = 0; voice < DSP::Vesk::VeskElement::kVoiceCount; ++voice)
        if (const auto position = element->GetVoicePoolPosition(voice, pool_))
            add(*position);
    // The preview's playhead belongs to the selected pool only. Its position is signed, and the
    // test against 0 must come before the cast, which would turn -1 into a huge frame.
    if (controller_->IsPreviewPlaying() && controller_->GetSelectedPool() == pool_) {
        const auto preview = controller_->GetPreviewElement();
        if (preview && preview->IsPositionValid() && preview->GetLastPosition() >= 0)
            add(uint64_t(preview->GetLastPosition()));
    }
}

void EditorSelectionOverlay::UpdateLoopLines()
{
    // Asked every idle tick: only a line that moved, appeared or went is drawn again.
    const auto [start, end] = [this]() -> std::pair<Rect, Rect> {
        const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
        if (!element || !IsLoopEnabled())
            return {kEmpty, kEmpty};
        uint64_t s = element->GetPoolLoopStartFrame(pool_), e = element->GetPoolLoopEndFrame(pool_);
        // The lines show the part of the loop inside the selection: a loop of 100 to 900 in a
        // selection of 300 to 700 draws at 300 and 700.
        if (const auto selection = element->GetPoolSelection(pool_); selection && !selection->IsEmpty()) {
            const auto range = selection->GetTimeRange();
            s = std::max<uint64_t>(s, range.first);
            e = std::min<uint64_t>(e, range.last);
        }
        // Also catches a loop that misses the selection: 100 to 200 against 300 to 700 becomes 300
        // to 200, and neither line is shown.
        if (e <= s)
            return {kEmpty, kEmpty};
        // Each end is tested alone, so one line stays when the other is scrolled out.
        const auto x0 = VisiblePixel(s), x1 = VisiblePixel(e);
        return {x0 ? Column(*x0) : kEmpty, x1 ? Column(*x1) : kEmpty};
    }();
    // The pairs hold pointers to the members, so the assignment at the end of the loop changes the
    // member itself. The old rectangle has to be invalidated before that.
    for (auto [line, now] : {std::pair {&loopStartLine_, start}, std::pair {&loopEndLine_, end}}) {
        if (*line == now)
            continue;
        Invalidate(*line);
        Invalidate(now);
        *line = now;
    }
}

// Lays out the two cross-fade zones, A at the loop start and B at the loop end, and picks their
// colours. Unlike the loop lines, the zones use the loop frames unclipped; the selection decides
// only between the valid and the invalid colours.
void EditorSelectionOverlay::UpdateCrossfadeDisplay()
{
    if (pool_ > 3)
        return;
    // Asked every idle tick: only a zone that moved or changed its colours is drawn again.
    const auto [a, b] = [this]() -> std::pair<Zone, Zone> {
        const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
        if (!element || !IsLoopEnabled())
            return {};
        // Rounds to whole frames and lifts negatives to 0, so a length of 0.4 counts as no
        // cross-fade.
        const uint64_t x = uint64_t(std::max(
            std::round(double(GetLoopParams(element).crossfadeLength.GetValue(DSP::ChangeOrigin::kSideUI))), 0.0));
        if (x == 0)
            return {};
        const uint64_t s = element->GetPoolLoopStartFrame(pool_), e = element->GetPoolLoopEndFrame(pool_);
        if (e <= s)
            return {};
        // Unsigned on purpose: a zone reaching before frame 0 wraps out of view and starts at pixel 0.
        const uint32_t mode = GetLoopParams(element).playbackMode.GetValue(DSP::ChangeOrigin::kSideUI);
        // With a loop of 1000 to 5000 and a length of 200, mode 0 gives A 800 to 1000 and B 4800
        // to 5000, and mode 2 gives A 1000 to 1200 and B 5000 to 5200. The remaining modes take
        // both sides: 800 to 1200 and 4800 to 5200.
        const bool forwards = mode == 0, backwards = mode == 2;
        const uint64_t a0 = backwards ? s : s - x, a1 = forwards ? s : s + x;
        const uint64_t b0 = backwards ? e : e - x, b1 = forwards ? e : e + x;
        // When one end is out of view, the zone runs to that border of the strip.
        const auto layOut = [this](uint64_t from, uint64_t to) {
            const auto left = VisiblePixel(from), right = VisiblePixel(to);
            if (!left && !right)
                return kEmpty;
            return Rect {left.value_or(0), right.value_or(Width()), 0, Height() - 1};
        };
        bool validA = true, validB = true;
        if (const auto selection = element->GetPoolSelection(pool_); selection && !selection->IsEmpty()) {
            const auto range = selection->GetTimeRange();
            const uint64_t first = range.first, last = range.last;
            // In mode 0 the loop start itself must lie strictly inside the selection; otherwise it
            // is enough that the reach after it overlaps. With a selection from 900, a start at
            // 800 and a length of 200, mode 0 is invalid, but mode 2 reaches 1000 and is valid. B
            // mirrors this with mode 2 as the strict case.
            validA = forwards ? first < s && s < last : s + x > first && s < last;
            validB = backwards ? first < e && e < last : e - x < last && e > first;
        }
        return {Zone {layOut(a0, a1), validA ? validLine_ : invalidLine_, validA ? validFill_ : invalidFill_},
                Zone {layOut(b0, b1), validB ? validLine_ : invalidLine_, validB ? validFill_ : invalidFill_}};
    }();
    for (auto [zone, now] : {std::pair {&zoneA_, a}, std::pair {&zoneB_, b}}) {
        // The colours are compared too, because changing the selection can turn a zone invalid
        // without moving it.
        if (zone->rect == now.rect && zone->line == now.line && zone->fill == now.fill)
            continue;
        Invalidate(Widened(zone->rect));
        Invalidate(Widened(now.rect));
        *zone = now;
    }
}

void EditorSelectionOverlay::Draw(DrawContext& context)
{
    if (!time_->GetVisibleRange().IsEmpty()) {
        DrawStartLine(context);
        DrawPlayheads(context);
    }
    if (clip_) {
        DrawLoopLines(context);
        DrawCrossfadeZones(context);
    }
    Window::Draw(context);
}

// Blends one dashed column pixel by pixel. Rows and columns are relative to the window, and both
// top and bottom are drawn.
void EditorSelectionOverlay::DrawDashes(DrawContext& context, int x, int top, int bottom, uint32_t colour) const
{
    // Only the rows in the clip: the pattern still counts from the line's top.
    const Rect clip = context.GetClipRect();
    // The clip rectangle does not share the window's origin, so the origin is taken off before
    // comparing it with x and y.
    const Point origin = context.GetOrigin();
    if (x < clip.left - origin.x || x > clip.right - origin.x)
        return;
    const int from = std::max(top, clip.top - origin.y), to = std::min(bottom, clip.bottom - origin.y);
    for (int y = from; y <= to; ++y) {
        // The colour's top byte is its alpha, so a gap colour with alpha 0 leaves the picture
        // showing through between the dashes.
        const uint32_t c = (y - top) % kDashPeriod >= kDashOn ? gapColour_ : colour;
        context.BlendPixel({x, y}, c, c >> 24);
    }
}

void EditorSelectionOverlay::DrawStartLine(DrawContext& context) const
{
    if (startColumn_)
        DrawDashes(context, *startColumn_, 0, Height() - 1, startColour_);
}

void EditorSelectionOverlay::DrawPlayheads(DrawContext& context) const
{
    for (const int32_t x : playheads_)
        context.DrawLine({x, 0}, {x, Height()}, playheadColour_, false, playheadColour_ >> 24);
}

void EditorSelectionOverlay::DrawLoopLines(DrawContext& context) const
{
    for (const Rect& line : {loopStartLine_, loopEndLine_})
        if (!line.IsEmpty())
            DrawDashes(context, line.left, line.top, line.bottom, loopColour_);
}

void EditorSelectionOverlay::DrawCrossfadeZones(DrawContext& context) const
{
    if (pool_ > 3)
        return;
    for (const Zone* zone : {&zoneA_, &zoneB_}) {
        const Rect& r = zone->rect;
        // A zone this narrow has no room for a readable diagonal and is left out.
        if (r.Width() <= 3)
            continue;
        // A rises towards the loop start, B falls away from the loop end.
        const bool rising = zone == &zoneA_;
        // The colour is made opaque here, and its real alpha goes in separately as the last
        // argument; the fill below does the same.
        context.DrawLine({r.left, rising ? r.bottom : r.top}, {r.right, rising ? r.top : r.bottom},
                         zone->line | 0xFF000000u, false, zone->line >> 24);
        context.DrawRect(r, 1, zone->fill | 0xFF000000u, zone->fill >> 24);
    }
}

} // namespace UI
