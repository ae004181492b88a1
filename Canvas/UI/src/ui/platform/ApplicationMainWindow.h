#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

namespace Native {
class HostWindow;
}

// The arguments another process of the program hands to the single-instance proxy window: a
// 32-bit count, then that many length-prefixed strings, little-endian. Nothing for a record of
// no bytes, one over kMaxProxyRecord, a count the bytes cannot hold or a cut string.
inline constexpr size_t kMaxProxyRecord = 64 * 1024;
std::optional<std::vector<String>> ReadProxyArguments(const void* bytes, size_t size);

// The base of a program's main window: named "<maker> Main Window", it keeps a timer on its
// host window, takes arguments from other processes through the message-only proxy window
// "SingleInstanceProxyWindow-<maker>-<code>" and, registered with the automation bridge while it
// lives, reads and writes the application's settings store for "GetConfigFileProperty|<key>"
// and "SetConfigFileProperty|<key>|<value>", handing every other non-empty command, one field
// ("GetInfo") or more, to its custom handler. UI thread only.
class ApplicationMainWindow : public Window, public TestAutomation::MainWindowHandler {
public:
    // Emitted with the strings of each proxy record.
    boost::signals2::signal<void(const std::vector<String>&)> argumentsReceived;

    // On the host window's frame, with the proxy window.
    ApplicationMainWindow(Canvas* canvas, Native::HostWindow* host);
    // On a frame of the caller's, without a host window or proxy.
    ApplicationMainWindow(Frame* frame, const String& name);
    ~ApplicationMainWindow() override;

    // The host window ticks at that interval from now on, and the frame paints.
    void StartHostTimer(uint32_t intervalMs);
    Native::HostWindow* GetHostWindow() const { return host_; }
    // 0 when it could not be made.
    uint64_t GetProxyWindow() const { return proxy_; }

    bool HandleAutomationCommand(const String& command, Window* widget,
                                 TestAutomation::AutomationResponse& response) override;
    void RunConsoleCommand(const String&) override {}

protected:
    virtual bool HandleCustomAutomationCommand(const String&, Window*, TestAutomation::AutomationResponse&)
    {
        return false;
    }
    virtual void OnMainWindowHook() {}

private:
    int64_t OnProxyMessage(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam);

    Native::HostWindow* host_ = nullptr;
    uint64_t proxy_ = 0;
};

} // namespace UI
