#include "vesk/controllers/UndoCommandInvocation.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"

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

boost::signals2::connection RegisterAddToUndoStack(Command::CommandManager& commands, VeskController* root)
{
    return commands.Register(String(kAddToUndoStack), String("Adding to Undo Stack"), false)
        .connect([root](const Command::CommandInvocation&, bool& handled) {
            if (auto undo = root ? root->GetUndoRedoController() : nullptr) {
                undo->PushState(true);
                handled = true;
            }
        });
}

} // namespace UI
