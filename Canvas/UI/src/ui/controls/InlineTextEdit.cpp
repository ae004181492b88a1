#include "ui/controls/InlineTextEdit.h"

#include "ui/core/Frame.h"

namespace UI {

bool RunInlineEdit(Frame&, const Point&, String&, std::optional<int>, int) { return false; }

} // namespace UI
