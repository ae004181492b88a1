/*
 * Defines the tool names, ordered to match Tool: kToolNames[5] is "Lasso", like Tool::Lasso.
 */
#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

namespace UI {

const char* const EditorSelectionMouseHandlerDelegate::kToolNames[kToolCount] = {
    "Zoom", "Hand", "Time Select", "Time+Freq Select", "Freq Select", "Lasso", "Brush", "Wand", "Eraser",
};

} // namespace UI
