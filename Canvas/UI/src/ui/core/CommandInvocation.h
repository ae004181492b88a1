#pragma once

#include "kvbase/util/text/String.h"

namespace UI {
class Window;
}

namespace Command {

// A command a window sends: its name and the window that sent it. Derived invocations carry
// arguments; handlers test the type they expect. UI thread only.
struct CommandInvocation {
    CommandInvocation(const String& commandName, UI::Window* from) : name(commandName), sender(from) {}
    virtual ~CommandInvocation() = default;

    String name;
    UI::Window* sender = nullptr;
};

// A command that asks for an undo step under a label.
struct UndoCommandInvocation : CommandInvocation {
    UndoCommandInvocation(const String& commandName, UI::Window* from, const String& label)
        : CommandInvocation(commandName, from), undoLabel(label)
    {
    }

    String undoLabel;
};

} // namespace Command
