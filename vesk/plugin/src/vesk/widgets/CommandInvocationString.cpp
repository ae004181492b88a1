/*
 * Finds the sender's canvas and has its command manager invoke a request built on the stack, which
 * lives only until this call returns.
 */
#include "vesk/widgets/CommandInvocationString.h"

#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Window.h"

namespace Command {

void SendStringCommand(UI::Window* sender, const String& commandName, const String& argument)
{
    UI::Canvas* canvas = sender ? sender->GetCanvas() : nullptr;
    if (!canvas)
        return;
    const CommandInvocationString invocation(commandName, sender, argument);
    canvas->GetCommandManager().Invoke(invocation);
}

} // namespace Command
