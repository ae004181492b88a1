// A stand-in automation library: its server reports when it is deleted.
#include "plugincore/automation/ServerHolder.h"

namespace {

class FixtureServer : public TestAutomation::Server {
public:
    explicit FixtureServer(void (*onDelete)(void*), void* user) : onDelete_(onDelete), user_(user) {}
    ~FixtureServer() override { onDelete_(user_); }

private:
    void (*onDelete_)(void*);
    void* user_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TestAutomation::Server* CreateAutomationServer(
    void (*onDelete)(void*), void* user)
{
    return new FixtureServer(onDelete, user);
}
