#pragma once

namespace UI {
class Canvas;
}

// Registers the product's widget types with the canvas's window factory under their layout type
// names, before any editor window is made. UI thread.
void RegisterWidgetTypes(UI::Canvas& canvas);
