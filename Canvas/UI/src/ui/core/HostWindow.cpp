/*
 * Builds settings keys for saved window geometry, such as HostWindowGeometry/Main.Left for Main
 * and Left.
 */
#include "ui/core/HostWindow.h"

namespace UI::Native {

HostWindow::~HostWindow() = default;

String HostWindow::GeometryKey(const String& name, const char* value)
{
    return String("%1/%2.%3").Arg("HostWindowGeometry").Arg(name).Arg(value);
}

} // namespace UI::Native
