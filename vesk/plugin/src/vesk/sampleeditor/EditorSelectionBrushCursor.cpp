/*
 * Keeps a square window sized to the brush diameter and draws the ring into it from a cached
 * image. A size or mode change goes through Refresh, which drops the image and resizes the window;
 * the next Draw rebuilds the image, copies the part inside one channel lane and then adds the
 * eraser's mark. Without a delegate the diameter counts as zero and no ring is drawn.
 */
#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/FreqScale.h"

#include "ui/core/AGGRenderer.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace UI {

EditorSelectionBrushCursor::EditorSelectionBrushCursor(Frame* frame, Window* parent, const String& name,
                                                       EditorSelectionMouseHandlerDelegate* delegate)
    : Window(frame, parent, name), delegate_(delegate)
{
    if (delegate_)
        brushSizeChanged_ = delegate_->BrushSizeChanged.connect([this] { Refresh(); });
    const Size size = ComputeSize();
    SetBounds(GetBounds().left, GetBounds().top, size.width, size.height);
}

EditorSelectionBrushCursor::~EditorSelectionBrushCursor() = default;

Size EditorSelectionBrushCursor::ComputeSize() const
{
    const float diameter = delegate_ ? delegate_->GetBrushDiameter() : 0.0f;
    // Rounding the half diameter up before doubling keeps the side even: 25 gives 13, 26 and then
    // 30.
    const int side = int(std::lround(std::ceil(double(diameter) * 0.5) * 2.0)) + 4;
    return {side, side};
}

void EditorSelectionBrushCursor::Refresh()
{
    image_.reset();
    const Size size = ComputeSize();
    const Rect bounds = GetBounds();
    // Bounds include their last pixel, so this is half the difference between the new and old
    // side, negative when the brush shrinks. From 28 to 34 each edge moves out by 3; with even
    // sides the centre stays exact.
    const int grow = (size.width + bounds.left - bounds.right - 1) / 2;
    SetBounds(bounds.left - grow, bounds.top - grow, bounds.Width() + 2 * grow, bounds.Height() + 2 * grow);
}

void EditorSelectionBrushCursor::SetEraserMode(bool eraser)
{
    if (eraser == eraser_)
        return;
    eraser_ = eraser;
    Refresh();
    if (GetParent())
        GetParent()->InvalidateAll();
}

void EditorSelectionBrushCursor::RebuildImage()
{
    const float diameter = delegate_ ? delegate_->GetBrushDiameter() : 0.0f;
    if (image_ && imageDiameterValid_ && imageDiameter_ == diameter)
        return;
    imageDiameter_ = diameter;
    imageDiameterValid_ = true;
    const Size size = ComputeSize();
    image_ = DIBits::Create(size.width, size.height, 0u, true);
    image_->SetHasAlpha(true);
    if (image_->IsEmpty())
        return;
    AGGRenderer renderer(*image_, image_->Bounds(), false);
    const float w = float(image_->Width()), h = float(image_->Height()), r = diameter * 0.5f;
    // Offset by 0.8 from the ring and drawn first, so that the ring lies over it.
    renderer.StrokeCircle(w * 0.5f + 1.3f, h * 0.5f + 1.3f, 1.2f, r, 0x9F000000u, 1.0f); // shadow
    renderer.FillCircle(w * 0.5f + 0.5f, h * 0.5f + 0.5f, r, 0x1FFFFFFFu);
    renderer.StrokeCircle(w * 0.5f + 0.5f, h * 0.5f + 0.5f, 1.0f, r, 0xFFFFFFFFu, 0.75f);
}

void EditorSelectionBrushCursor::Draw(DrawContext& context)
{
    RebuildImage();
    const Rect bounds = GetBounds();
    if (image_ && !image_->IsEmpty() && delegate_) {
        const FreqScale& scale = delegate_->GetFreqScale();
        const int centre = (bounds.bottom - bounds.top + 1) / 2 + bounds.top;
        for (int lane = 0; lane < scale.laneCount; ++lane) {
            const value_range<int> rows = scale.ChannelLane(lane);
            if (rows.first > centre || centre > rows.last)
                continue;
            // Lane rows turned into image rows: bounds 10 to 39 and a lane of 18 to 30 give rows 8
            // to 20. The target point takes the same top, so the cut ring does not shift.
            const int top = rows.first > bounds.top ? rows.first - bounds.top : 0;
            const int bottom = rows.last < bounds.bottom ? image_->Height() - 1 - (bounds.bottom - rows.last)
                                                         : image_->Height() - 1;
            context.DrawImage(*image_, {0, image_->Width() - 1, top, bottom}, {0, top}, GetEffectiveAlpha());
            break; // the lane under the centre only
        }
    }
    // Drawn whether or not a lane lies under the centre.
    if (eraser_) {
        const int w = Width(), h = Height();
        const int length = int(std::max(double(w) * 0.15, 3.0));
        const int inset = int(double(w) * 0.06);
        const int x1 = h - 1 - inset, y = w - 1 - inset;
        context.DrawLine({x1 - length + 1, y + 1}, {x1 + 1, y + 1}, 0xFF222222u, false, 102);
        context.DrawLine({x1 - length, y}, {x1, y}, 0xFFBBBBBBu, false, 255);
    }
}

} // namespace UI
