#pragma once

#include "ui/core/UICodeToken.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Atomic {
class CriticalSection;
}

class PluginCore;

// UI code of an instance runs inside this token: the outermost entry tells the host (host
// opcode 5), takes the instance's UI lock and runs the enter hook; the outermost exit undoes it
// and tells the host (opcode 4). Host calls made inside UI code drop the hooks' hold meanwhile.
class PluginUICodeToken : public UI::CanvasUICodeToken {
public:
    PluginUICodeToken(std::shared_ptr<Atomic::CriticalSection> uiLock, PluginCore* instance);

    Atomic::CriticalSection* GetLock() override { return lock_.get(); }
    void OnEnterUICode() override;
    void OnLeaveUICode() override;

    // Instance teardown: later exits no longer reach the host.
    void Unlink() { instance_.store(nullptr); }
    void SetHooks(std::function<void()> enter, std::function<void()> leave);

    // Around host calls of any thread; only those of the thread inside UI code drop and take
    // back the hooks' hold.
    void OnEnterHostCall();
    void OnLeaveHostCall();
    bool IsInside() const { return inside_.load(); }
    // Whether the calling thread runs inside UI code, holding the UI lock. Any thread.
    bool InsideOnThisThread() const;

private:
    void Notify(uint32_t opcode);

    std::shared_ptr<Atomic::CriticalSection> lock_;
    std::atomic<PluginCore*> instance_;
    int32_t hostCalls_ = 0;
    std::atomic<bool> inside_ {false};
    // The thread inside UI code: another thread's host call (the host's own thread starting
    // processing, say) must leave its hold and count alone.
    std::atomic<std::thread::id> owner_ {};
    std::function<void()> enterHook_;
    std::function<void()> leaveHook_;
};
