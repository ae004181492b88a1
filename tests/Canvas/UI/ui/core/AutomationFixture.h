#pragma once

// What a test sets and reads of the stand-in automation library (AutomationServerFixture.cpp),
// reached through its export "AutomationFixture_Control".
#include "ui/core/AutomationServer.h"

#include <string>
#include <utility>
#include <vector>

struct AutomationFixtureControl {
    // Set by the test.
    unsigned version = 4;
    bool createNothing = false;
    int firstFreePort = 0; // Start fails on every port below it
    void (*onDelete)(void*) = nullptr;
    void* user = nullptr;
    // Seen by the server.
    int created = 0;
    int deleted = 0;
    std::vector<std::pair<std::string, int>> starts; // identifier, port
    std::vector<std::pair<std::string, TestAutomation::AutomationHandler>> handlers;
    std::vector<std::string> records; // "Log <category> <text> <number>", "Dialog ...", "Window ..."
    int ticks = 0;
};

using AutomationFixtureControlFunction = AutomationFixtureControl* (*)();
