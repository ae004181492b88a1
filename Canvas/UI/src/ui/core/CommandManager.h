#pragma once

#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/text/String.h"
#include "ui/core/CommandInvocation.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <optional>

namespace Command {

// Named commands that windows send through their frame to the canvas. Handlers run in the
// order they connected and share one handled flag. One per canvas; UI thread only.
class CommandManager {
public:
    using InvokedSignal = boost::signals2::signal<void(const CommandInvocation&, bool& handled)>;

    struct command_struct {
        command_struct(const String& commandName, const String& text, bool registeredFlag)
            : name(commandName), flag(registeredFlag ? 0 : 1), secondText(text)
        {
        }

        String name;
        int flag;
        Controller::BoolParamMemory state {true};
        String secondText;
        int reserved = 0;
        InvokedSignal invoked;
        boost::signals2::signal<void()> secondNotification;
    };

    // The command's signal, created on the first registration of the name; later
    // registrations of the name get the same signal and change nothing.
    InvokedSignal& Register(const String& name, const String& secondText, bool flag);

    // False for an unknown name (matched byte for byte) or a command nobody handled.
    bool Invoke(const CommandInvocation& invocation);

    // The label the first registration gave the name; none for an unknown name.
    std::optional<String> GetLabel(const String& name) const;

private:
    std::map<String, std::shared_ptr<command_struct>> commands_;
};

} // namespace Command
