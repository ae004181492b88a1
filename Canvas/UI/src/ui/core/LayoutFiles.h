#pragma once

#include "kvbase/util/String.h"

#include <functional>

namespace UI {

class Frame;
class Window;

// Loads a layout file and applies it to the window; with a folder, from that folder, else from
// the embedded resources. For now no layout is read: the answer is false unless a test set a
// loader. UI thread only.
bool LoadLayoutWithOverride(const String& folder, const String& path, Frame* frame, Window* window);
// Writes the window's layout file; for now nothing is written unless a test set a writer.
bool SaveXmlFile(const String& folder, const String& path, Frame* frame, Window* window, bool saveChildrenFully);

using LayoutLoader = std::function<bool(const String& folder, const String& path, Window* window)>;
using LayoutWriter = std::function<bool(const String& folder, const String& path, Window* window, bool full)>;
// Test hooks standing in for the layout reader and writer; empty functions restore "false".
void SetLayoutLoaderForTesting(LayoutLoader loader);
void SetLayoutWriterForTesting(LayoutWriter writer);

} // namespace UI
