#include "ui/core/LayoutFiles.h"

#include "ui/core/Layout.h"
#include "ui/core/LayoutLoadState.h"
#include "ui/core/Window.h"

namespace UI {

bool LoadLayoutWithOverride(const String& folder, const String& path, Frame* frame, Window* window)
{
    Layout::LoadState state;
    Layout::ApplyingScope scope(state, path);
    bool loaded = false;
    if (!folder.IsEmpty())
        loaded = Layout::LoadFromFileIn(state, Layout::InFolder(folder, path), frame, window);
    if (!loaded)
        loaded = Layout::LoadIn(state, folder, path, frame, window);
    if (loaded && window != nullptr)
        window->OnLayoutLoaded();
    return loaded;
}

bool SaveXmlFile(const String& folder, const String& path, Frame* frame, Window* window, bool writeRootGeometry)
{
    return Layout::SaveToFile(folder, path, frame, window, writeRootGeometry);
}

} // namespace UI
