#include "vesk/ui/RegisterWidgetTypes.h"

#include "ui/core/Canvas.h"

// The product's widgets register here as they are written; none exists yet.
void RegisterWidgetTypes(UI::Canvas&) {}
