// A stand-in automation library: its server records what it is told and reports when it is
// deleted; the test steers it through the control record.
#include "AutomationFixture.h"

namespace {

// One record for the whole library: the servers write to it and the test reads it through the
// exported pointer. Nothing here resets it, so counts and lists run on from one server to the
// next.
AutomationFixtureControl control;

class FixtureServer : public TestAutomation::AutomationServer {
public:
    FixtureServer() { ++control.created; }
    ~FixtureServer() override
    {
        // Counted before the callback runs, so onDelete already sees this deletion in the control
        // record.
        ++control.deleted;
        if (control.onDelete != nullptr)
            control.onDelete(control.user);
    }
    int Start(const char* identifier, int port) override
    {
        // The attempt is recorded before its result is known, so refused ports are listed too.
        // With firstFreePort = 3, port 2 returns 10048 and port 3 returns 0.
        control.starts.emplace_back(identifier, port);
        return port < control.firstFreePort ? 10048 : 0;
    }
    void Tick() override { ++control.ticks; }
    void RegisterHandler(const char* request, TestAutomation::AutomationHandler handler) override
    {
        control.handlers.emplace_back(request, handler);
    }
    void RecordDialog(const char* caption, const char* text, const char* buttons) override
    {
        control.records.push_back(std::string("Dialog ") + caption + " " + text + " " + buttons);
    }
    void Log(const char* category, const char* text, int number) override
    {
        control.records.push_back(std::string("Log ") + category + " " + text + " " + std::to_string(number));
    }
    void RecordWindowEvent(const char* title, const char* name, const char* event) override
    {
        control.records.push_back(std::string("Window ") + title + " " + name + " " + event);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) unsigned RPCServer_Version()
{
    return control.version;
}

extern "C" __attribute__((visibility("default"))) TestAutomation::AutomationServer* RPCServer_Create()
{
    // With createNothing set no server is constructed, so created stays as it was.
    return control.createNothing ? nullptr : new FixtureServer();
}

extern "C" __attribute__((visibility("default"))) AutomationFixtureControl* AutomationFixture_Control()
{
    return &control;
}
