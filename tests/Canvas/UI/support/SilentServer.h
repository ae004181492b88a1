#pragma once

#include "ui/core/AutomationServer.h"

// An automation server that runs on any port and ignores what it is told.
struct SilentServer : TestAutomation::AutomationServer {
    int Start(const char*, int) override { return 0; }
    void Tick() override {}
    void RegisterHandler(const char*, TestAutomation::AutomationHandler) override {}
    void RecordDialog(const char*, const char*, const char*) override {}
    void Log(const char*, const char*, int) override {}
    void RecordWindowEvent(const char*, const char*, const char*) override {}
};
