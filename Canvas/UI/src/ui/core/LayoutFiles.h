#pragma once

#include "kvbase/util/text/String.h"

namespace UI {

class Frame;
class Window;

// Loads the layout at the relative path (a layout folder, "/", name, ".layout"): from the given
// override folder first when there is one, else from the resource archive; on success the
// window's layout-loaded hook runs. UI thread only.
bool LoadLayoutWithOverride(const String& folder, const String& path, Frame* frame, Window* window);
// Writes the window's children (and its own geometry and properties with writeRootGeometry)
// to folder + path, nested layouts to their own files. UI thread only.
bool SaveXmlFile(const String& folder, const String& path, Frame* frame, Window* window, bool writeRootGeometry);

} // namespace UI
