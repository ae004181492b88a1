#pragma once

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"

#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"

#include <string>
#include <vector>

// Handlers standing in for the root view's: each records what a widget sent and marks it handled.

// The label of each "Add to Undo Stack" step.
inline void RecordUndoLabels(UI::Canvas& canvas, std::vector<std::string>& labels)
{
    canvas.GetCommandManager()
        .Register(UI::kAddToUndoStack, String(), true)
        .connect([&labels](const Command::CommandInvocation& invocation, bool& handled) {
            handled = true;
            if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                labels.push_back(undo->label.CStr());
        });
}

// The string argument of each request of the named command.
inline void RecordStringRequests(UI::Canvas& canvas, const char* command, std::vector<std::string>& arguments)
{
    canvas.GetCommandManager()
        .Register(command, String(), true)
        .connect([&arguments](const Command::CommandInvocation& invocation, bool& handled) {
            handled = true;
            if (auto* request = dynamic_cast<const Command::CommandInvocationString*>(&invocation))
                arguments.push_back(request->argument.CStr());
        });
}
