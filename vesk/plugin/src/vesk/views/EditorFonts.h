#pragma once

namespace UI {

class Canvas;

// The editor's eighteen fonts in the canvas font table, made in the order 0, 1, 17, 2 ... 16.
// The root view installs them, so every window that shows the editor has them.
void InstallEditorFonts(Canvas& canvas);

} // namespace UI
