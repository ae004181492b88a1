/*
 * Draws dotted lines pixel by pixel through the virtual BlendPixel.
 */
#include "ui/core/DrawContext.h"

namespace UI {

void DrawContext::DrawDottedLine(bool vertical, int position, int first, int last, uint32_t color, unsigned alpha)
{
    // The 64-bit counter cannot overflow when last is near INT_MAX.
    for (long long i = first; i <= last; i += 2) {
        const int at = static_cast<int>(i);
        BlendPixel(vertical ? Point {position, at} : Point {at, position}, color, alpha);
    }
}

} // namespace UI
