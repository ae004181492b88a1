#include "ui/core/ServerHolder.h"

namespace TestAutomation {

namespace {

// Static storage without construction code: both members start null.
constinit ServerHolder holder;

} // namespace

ServerHolder& ServerHolder::Instance()
{
    return holder;
}

void ServerHolder::Teardown()
{
    AutomationServer* takenServer = server.release();
    std::unique_ptr<Util::DynamicLibrary> takenLibrary = std::move(library);
    try {
        delete takenServer;
    } catch (...) {
        takenLibrary.reset();
        throw;
    }
    takenLibrary.reset();
}

ServerHolder::~ServerHolder()
{
    // At exit an escaping exception would end the process; the library is released either way.
    try {
        Teardown();
    } catch (...) {
    }
}

} // namespace TestAutomation
