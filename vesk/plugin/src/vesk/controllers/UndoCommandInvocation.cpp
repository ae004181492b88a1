/*
 * Routes the "Add to Undo Stack" command to the root's undo controller and reports it handled only
 * when that controller exists. The slot captures the root as a plain pointer, so the returned
 * connection must not outlive it.
 */
#include "vesk/controllers/UndoCommandInvocation.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"

#include "ui/core/CommandManager.h"

namespace UI {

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
