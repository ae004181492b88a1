/*
 * Sizes the tip and paints it from the same line metrics. UpdateSize derives the size from the
 * widest line and the line count, and Draw fills that size and sets the lines one step apart. Both
 * take the spacing from GetLineSpacing, so their formulas must change together.
 */
#include "vesk/widgets/VeskToolTip.h"

#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

namespace UI {

namespace {

constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kFill = 0xFFFFFFE0u;
constexpr uint32_t kTextColor = 0xFF202020u;
constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;

} // namespace

VeskToolTip::VeskToolTip(Frame* frame) : ToolTip(frame, nullptr)
{
    SetFontIndex(kFont);
    SetLineSpacingAdjustment(-1);
}

VeskToolTip::~VeskToolTip() = default;

void VeskToolTip::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    context.DrawRect({0, w - 1, 0, h - 1}, 0, kOutline, alpha);
    // Inset by one pixel on each side, so the rectangle drawn before it stays visible as the
    // outline.
    context.DrawRect({1, w - 2, 1, h - 2}, 1, kFill, alpha);
    if (GetText().IsEmpty())
        return;
    const std::shared_ptr<Font> font = GetTipFont();
    if (!font)
        return;
    const int step = LineStep(font->GetLineHeight());
    const std::vector<String>& lines = GetLines();
    for (size_t i = 0; i < lines.size(); ++i)
        context.DrawText(font.get(), {kTextLeft, kTextTop + int(i) * step}, lines[i], kTextColor, alpha);
}

// Two lines with a font height of 15 and a spacing of -3 give 30 - 3 + 4 = 31. Draw puts them at 2
// and 14, so the last ends at 29 with 2 pixels left below. With no lines, the n > 0 test keeps -1
// * -3 from adding 3 pixels.
void VeskToolTip::UpdateSize()
{
    const std::shared_ptr<Font> font = GetTipFont();
    const int n = int(GetLineCount());
    const int height = font ? font->GetLineHeight() : 0;
    // n lines one step apart, plus the frame's margins: n H - 3 (n - 1) + 4 with the default spacing.
    SetSize(GetMaxLineWidth() + 2 * kTextLeft, n * height + (n > 0 ? (n - 1) * GetLineSpacing() : 0) + 2 * kTextTop);
}

} // namespace UI
