#pragma once

#include "kvbase/util/DynamicLibrary.h"
#include "ui/core/AutomationServer.h"

#include <memory>

namespace TestAutomation {

// What the automation bridge started for the whole process: the server and the library it
// came from. The server always goes before its library. Only the bridge's start routine sets
// the members, on the UI thread.
struct ServerHolder {
    std::unique_ptr<AutomationServer> server;
    std::unique_ptr<Util::DynamicLibrary> library;

    // The process's holder.
    static ServerHolder& Instance();

    // Deletes the server, then destroys the library (which frees its module). When deleting
    // the server throws, the library is still released before the exception goes on.
    void Teardown();
    ~ServerHolder();
};

} // namespace TestAutomation
