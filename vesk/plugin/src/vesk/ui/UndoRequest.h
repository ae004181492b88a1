#pragma once

#include "ui/core/CommandInvocation.h"

#include "kvbase/util/text/String.h"

namespace UI {
class Window;
}

// A command request that also names the edit in words. The history keeps no labels, so a
// label only has to be well formed; an empty one is valid.
struct UndoCommandInvocation : Command::CommandInvocation {
    UndoCommandInvocation(const String& commandName, UI::Window* from, const String& undoLabel)
        : CommandInvocation(commandName, from), label(undoLabel)
    {
    }

    String label;
};

namespace UI {

inline constexpr const char* kAddToUndoStack = "Add to Undo Stack";

// Asks the sender's canvas for one undo step. Nothing happens without a sender, a canvas or a
// registered handler; the answer is not needed, so none is given.
void SendAddToUndoStack(Window* sender, const String& label);

} // namespace UI
