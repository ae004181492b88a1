/*
 * Keeps a source image and a copy of it rendered at a requested size, with corners unscaled and
 * edges and middle stretched. SetSize renders only when the source and the new size can both hold
 * the insets and the size has changed; otherwise the last image stays. Each rendering is cut from
 * the source, so repeated resizing loses no quality.
 */
#include "ui/controls/StretchableBits.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"

#include <algorithm>

namespace UI {

// The rendered image starts as the source itself and remains so when the insets do not fit. This
// initializer reads source_, so source_ has to be declared before rendered_.
StretchableBits::StretchableBits(const String& imageName, int left, int right, int top, int bottom)
    : source_(GetImageResource(imageName)), rendered_(source_), name_(imageName), left_(left), right_(right), top_(top),
      bottom_(bottom)
{
    if (SourceFits())
        Render(source_->Width(), source_->Height());
}

int StretchableBits::GetWidth() const
{
    return rendered_ ? rendered_->Width() : -1;
}
int StretchableBits::GetHeight() const
{
    return rendered_ ? rendered_->Height() : -1;
}

bool StretchableBits::SourceFits() const
{
    // The insets are added in 64 bits so that large ones cannot overflow and appear to fit.
    return source_ && !source_->IsEmpty() &&
           static_cast<long long>(source_->Width()) >= static_cast<long long>(left_) + right_ &&
           static_cast<long long>(source_->Height()) >= static_cast<long long>(top_) + bottom_;
}

void StretchableBits::SetSize(int width, int height)
{
    if (!SourceFits() || static_cast<long long>(width) < static_cast<long long>(left_) + right_ ||
        static_cast<long long>(height) < static_cast<long long>(top_) + bottom_)
        return;
    if (hasRendered_ && width == renderedWidth_ && height == renderedHeight_)
        return;
    Render(width, height);
}

void StretchableBits::Render(int W, int H)
{
    renderedWidth_ = W;
    renderedHeight_ = H;
    hasRendered_ = true;
    // A new image is made each time because rendered_ may still be the source, which must not be
    // drawn over.
    rendered_ = DIBits::Create(W, H, 0, false);
    const int L = left_, R = right_, T = top_, B = bottom_;
    const int sw = source_->Width(), sh = source_->Height();
    // Insets that take the whole source leave no middle to stretch: the column (or row) next to
    // the far inset stretches instead, rather than leaving the widened middle unpainted.
    const int cl = L < sw - R ? L : std::max(sw - R - 1, 0), cr = std::max(sw - R - 1, cl);
    // Rows follow the same rule as columns. A source height of 20 with insets 5 and 5 stretches
    // rows 5..14; with 12 and 8 no row is left, and row 11 is stretched.
    const int ct = T < sh - B ? T : std::max(sh - B - 1, 0), cb = std::max(sh - B - 1, ct);
    struct Piece {
        bool drawn;
        Rect from;
        Rect to;
    };
    // Rectangles are given as left, right, top, bottom, ends included. Corners keep their size,
    // edges stretch along one axis and the middle along both: at W = 100 with side insets of 10,
    // the top edge fills columns 10..89.
    const Piece pieces[] = {
        {L > 0 && T > 0, {0, L - 1, 0, T - 1}, {0, L - 1, 0, T - 1}},
        {R > 0 && T > 0, {sw - R, sw - 1, 0, T - 1}, {W - R, W - 1, 0, T - 1}},
        {L > 0 && B > 0, {0, L - 1, sh - B, sh - 1}, {0, L - 1, H - B, H - 1}},
        {R > 0 && B > 0, {sw - R, sw - 1, sh - B, sh - 1}, {W - R, W - 1, H - B, H - 1}},
        {L > 0, {0, L - 1, ct, cb}, {0, L - 1, T, H - B - 1}},
        {R > 0, {sw - R, sw - 1, ct, cb}, {W - R, W - 1, T, H - B - 1}},
        {T > 0, {cl, cr, 0, T - 1}, {L, W - R - 1, 0, T - 1}},
        {B > 0, {cl, cr, sh - B, sh - 1}, {L, W - R - 1, H - B, H - 1}},
        {!hollow_, {cl, cr, ct, cb}, {L, W - R - 1, T, H - B - 1}},
    };
    for (const Piece& piece : pieces) {
        // A target exactly as wide or high as its insets leaves an empty middle, which is skipped.
        if (piece.drawn && !piece.from.IsEmpty() && !piece.to.IsEmpty())
            DIBits::CopyRect(source_.get(), piece.from, rendered_.get(), piece.to);
    }
}

} // namespace UI
