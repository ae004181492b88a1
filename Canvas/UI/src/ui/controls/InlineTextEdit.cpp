/*
 * Forwards to the native frame text editor, fixing the Controls variant and returning its result
 * unchanged.
 */
#include "ui/controls/InlineTextEdit.h"

#include "ui/core/InlineEdit.h"

namespace UI {

bool RunInlineEdit(Frame& frame, const Point& point, String& text, std::optional<int> width, int alignment)
{
    return Native::RunFrameTextEdit(frame, point, text, width, {}, 0, alignment, Native::InlineEditVariant::Controls);
}

} // namespace UI
