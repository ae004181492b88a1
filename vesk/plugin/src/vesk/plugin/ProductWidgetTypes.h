#pragma once

#include "ui/core/WindowFactory.h"

namespace UI {
class Canvas;
}

// Registers the product's widget types (the widgets', the modulation controls' and the preset
// control) with a window factory under their layout type names, before any editor window is
// made. Running it again adds nothing. UI thread.
void RegisterWidgetTypes(WindowFactory& factory);
// The same for a canvas's factory, after copying the product's default sub-widget creators into
// the canvas (no palette).
void RegisterWidgetTypes(UI::Canvas& canvas);
