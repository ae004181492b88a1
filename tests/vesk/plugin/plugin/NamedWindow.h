#pragma once

// A window of the editor's tree by its name: the tests reach a control as the layout names it.
#include "ui/core/Window.h"

#include <string_view>

namespace EditorTest {

inline UI::Window* NamedWindow(UI::Window* window, std::string_view name)
{
    if (window == nullptr || std::string_view(window->GetName().CStr()) == name)
        return window;
    for (UI::Window* child : window->GetChildren())
        if (UI::Window* found = NamedWindow(child, name))
            return found;
    return nullptr;
}

inline UI::Window* NamedWindow(UI::Window& root, std::string_view name)
{
    return NamedWindow(&root, name);
}

} // namespace EditorTest
