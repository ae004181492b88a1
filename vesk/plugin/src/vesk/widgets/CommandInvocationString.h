#pragma once

#include "ui/core/CommandInvocation.h"

#include "kvbase/util/text/String.h"

namespace UI {
class Window;
}

namespace Command {

// A command request with one text argument (a key path, a modulation output's name); the
// argument may be empty.
struct CommandInvocationString : CommandInvocation {
    CommandInvocationString(const String& commandName, UI::Window* from, const String& text)
        : CommandInvocation(commandName, from), argument(text)
    {
    }

    String argument;
};

// Sends the request through the sender's canvas; nothing without a sender or canvas. The
// answer is not needed.
void SendStringCommand(UI::Window* sender, const String& commandName, const String& argument);

} // namespace Command
