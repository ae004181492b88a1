// A stand-in library for the holder: its server reports when it is deleted, and nothing more.
#include "Canvas/UI/support/SilentServer.h"

namespace {

class FixtureServer : public SilentServer {
public:
    explicit FixtureServer(void (*onDelete)(void*), void* user) : onDelete_(onDelete), user_(user) {}
    ~FixtureServer() override { onDelete_(user_); }

private:
    void (*onDelete_)(void*);
    void* user_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TestAutomation::AutomationServer*
CreateAutomationServer(void (*onDelete)(void*), void* user)
{
    return new FixtureServer(onDelete, user);
}
