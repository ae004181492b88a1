#pragma once

#include "ui/core/CommandInvocation.h"

#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

#include <functional>
#include <utility>

namespace Command {

// The context request of a parameter widget: its key path and its own value-edit action (may be
// empty). Built on the stack by the raiser and handed to the command manager.
struct CommandInvocationEditFunction : CommandInvocation, private boost::noncopyable {
    CommandInvocationEditFunction(const String& commandName, UI::Window* from, const String& path,
                                  std::function<void()> edit)
        : CommandInvocation(commandName, from), keyPath(path), editFunction(std::move(edit))
    {
    }
    ~CommandInvocationEditFunction() override = default;

    String keyPath;
    std::function<void()> editFunction;
};

// The same from a macro knob, with the knob's macro action (renaming its macro).
struct CommandInvocationMacro : CommandInvocationEditFunction {
    CommandInvocationMacro(const String& commandName, UI::Window* from, const String& path, std::function<void()> edit,
                           std::function<void()> macro)
        : CommandInvocationEditFunction(commandName, from, path, std::move(edit)), macroFunction(std::move(macro))
    {
    }
    ~CommandInvocationMacro() override = default;

    std::function<void()> macroFunction;
};

} // namespace Command
