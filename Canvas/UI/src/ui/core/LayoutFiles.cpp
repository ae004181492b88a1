/*
 * Chooses where a layout is read from or written to, and runs the window's loaded hook once its
 * layout is applied. A named layout is checked, turned into a path, tried with the override folder
 * when that is enabled, and then from the archive alone. Named layouts are saved only to the
 * override folder.
 */
#include "ui/core/LayoutFiles.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/LayoutLoadState.h"
#include "ui/core/Window.h"

namespace UI {

bool LoadLayoutWithOverride(const String& folder, const String& path, Frame* frame, Window* window)
{
    Layout::LoadState state;
    // While the path is listed as being applied, a nested reference back to it is refused. The
    // state is new, so this entry itself succeeds.
    Layout::ApplyingScope scope(state, path);
    bool loaded = false;
    if (!folder.IsEmpty())
        loaded = Layout::LoadFromFileIn(state, Layout::InFolder(folder, path), frame, window);
    if (!loaded)
        loaded = Layout::LoadIn(state, folder, path, frame, window);
    // Without a window the layout went to the frame's top-level windows, so there is no single
    // window to tell.
    if (loaded && window != nullptr)
        window->OnLayoutLoaded();
    return loaded;
}

bool SaveXmlFile(const String& folder, const String& path, Frame* frame, Window* window, bool writeRootGeometry)
{
    return Layout::SaveToFile(folder, path, frame, window, writeRootGeometry);
}

namespace Layout {

bool LoadNamed(const String& name, Frame* frame, Window* window)
{
    // The frame must be checked before its canvas is asked for the layout folder.
    if (!IsValidName(name) || frame == nullptr)
        return false;
    const String path = PathOf(frame->GetCanvas()->GetLayoutFolder(), name);
    Util::ResourceManager& resources = Util::ResourceManager::Instance();
    if (resources.IsOverrideEnabled() && LoadLayoutWithOverride(resources.GetOverrideFolder(), path, frame, window))
        return true;
    return LoadLayoutWithOverride(String(), path, frame, window);
}

bool SaveNamed(const String& name, Frame* frame, Window* window, bool writeRootGeometry)
{
    Util::ResourceManager& resources = Util::ResourceManager::Instance();
    if (!IsValidName(name) || frame == nullptr || !resources.IsOverrideEnabled() ||
        resources.GetOverrideFolder().IsEmpty())
        return false;
    return SaveXmlFile(resources.GetOverrideFolder(), PathOf(frame->GetCanvas()->GetLayoutFolder(), name), frame,
                       window, writeRootGeometry);
}

} // namespace Layout

} // namespace UI
