#pragma once

#include "ui/core/DefaultWidgetFactory.h"

namespace UI {
class Canvas;
}

namespace Updater {

// The small programs' creators of the toolkit's standard widgets: the simple widget set, the
// scroll bar in its plain look. One table for the process.
const UI::DefaultWidgetFactory& SimpleWidgetTable();

// What the updater's canvas takes of the table: the focus indicator, scroll bar, combo box,
// combo box popup and push button creators.
void InstallUpdaterWidgetCreators(UI::Canvas& canvas);

} // namespace Updater
