#pragma once

#include "kvbase/util/String.h"

namespace UI {

class Frame;
class Window;

// The modulation view's window creators that other libraries supply. UI thread.
class ModView {
public:
    using ConsoleCreator = Window* (*)(Frame* frame, Window* parent, const String& name);

    // Set once at start by the developer tools.
    static void SetModConsoleCreator(ConsoleCreator creator);
    // The modulation console as a child of parent, owned by the window tree: the creator's
    // window, or a hidden plain window while no creator is set.
    static Window* CreateModConsoleView(Frame* frame, Window* parent, const String& name);
};

} // namespace UI
