/*
 * Turns an undo request into a command invocation and hands it to the command manager of the
 * canvas the sender belongs to.
 */
#include "vesk/ui/UndoRequest.h"

#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Window.h"

namespace UI {

void SendAddToUndoStack(Window* sender, const String& label)
{
    Canvas* canvas = sender ? sender->GetCanvas() : nullptr;
    if (!canvas)
        return;
    const UndoCommandInvocation invocation(String(kAddToUndoStack), sender, label);
    canvas->GetCommandManager().Invoke(invocation);
}

} // namespace UI
