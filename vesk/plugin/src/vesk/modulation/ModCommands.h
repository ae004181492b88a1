#pragma once

#include "ui/core/CommandInvocation.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Command {

// The modulation assign menu request of a modulation control: its own items first, then the
// sources (the callback gets "LFO1", "ENV3", "Macro2", ..., "Clear" or "None") and, when values
// are carried, the combine operations (0 Add, 1 Mult, 2 Max, 3 Min; index 0 joins slots 1 and 2,
// index 1 slots 2 and 3). Built on the stack, dispatched and dropped by the sender.
struct CommandInvocationModCommands : CommandInvocation {
    static constexpr const char* kName = "Execute Mod Assign Context";

    struct Item {
        String label;
        std::function<void()> action;
    };

    CommandInvocationModCommands(UI::Window* from) : CommandInvocation(String(kName), from) {}
    CommandInvocationModCommands(const CommandInvocationModCommands&) = delete;
    CommandInvocationModCommands& operator=(const CommandInvocationModCommands&) = delete;

    std::vector<Item> items;
    std::function<void(const String&)> sourceCallback;
    std::function<void(uint32_t value, uint32_t index)> combineCallback;
    std::vector<uint32_t> combineValues;
    bool target = false;
};

} // namespace Command
