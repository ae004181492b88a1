#include "ui/core/CommandManager.h"

namespace Command {

CommandManager::InvokedSignal& CommandManager::Register(const String& name, const String& secondText, bool flag)
{
    std::shared_ptr<command_struct>& command = commands_[name];
    if (!command)
        command = std::make_shared<command_struct>(name, secondText, flag);
    return command->invoked;
}

bool CommandManager::Invoke(const CommandInvocation& invocation)
{
    auto found = commands_.find(invocation.name);
    if (found == commands_.end())
        return false;
    // Held while the handlers run, whatever they register.
    const std::shared_ptr<command_struct> command = found->second;
    bool handled = false;
    command->invoked(invocation, handled);
    return handled;
}

std::optional<String> CommandManager::GetLabel(const String& name) const
{
    const auto found = commands_.find(name);
    if (found == commands_.end())
        return std::nullopt;
    return found->second->secondText;
}

} // namespace Command
