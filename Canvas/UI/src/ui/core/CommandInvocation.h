#pragma once

#include "kvbase/util/String.h"

namespace UI {
class Window;
}

namespace Command {

// A command a window sends: its name and the window that sent it. UI thread only.
struct CommandInvocation {
    String name;
    UI::Window* sender = nullptr;
};

} // namespace Command
