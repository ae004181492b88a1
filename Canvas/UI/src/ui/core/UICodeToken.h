#pragma once

#include <atomic>
#include <memory>
#include <optional>

namespace Atomic {
class CriticalSection;
}

namespace UI {

// How the embedding program learns that toolkit code runs: host windows and timers take the
// token's lock and enter the token around every piece of work they start. Programs derive
// their own. Enter and Leave: any thread (the hooks run on the thread that moved the count
// between 0 and 1).
class CanvasUICodeToken {
public:
    CanvasUICodeToken() = default;
    CanvasUICodeToken(const CanvasUICodeToken&) = delete;
    CanvasUICodeToken& operator=(const CanvasUICodeToken&) = delete;
    virtual ~CanvasUICodeToken() = default;

    // Held while UI code runs; null for none.
    virtual Atomic::CriticalSection* GetLock() { return nullptr; }
    // The outermost section begins / ends.
    virtual void OnEnterUICode() {}
    virtual void OnLeaveUICode() {}

    void Enter();
    void Leave();

private:
    std::atomic<int32_t> nesting_ {0};
};

// Enters the token for its lifetime (also when left by an exception). A null token does nothing.
class UICodeScope {
public:
    explicit UICodeScope(std::shared_ptr<CanvasUICodeToken> token);
    UICodeScope(const UICodeScope&) = delete;
    UICodeScope& operator=(const UICodeScope&) = delete;
    ~UICodeScope();

private:
    std::shared_ptr<CanvasUICodeToken> token_;
};

// Whether the lock keys switch the design overlay on: Num Lock on with Caps Lock off, or Num Lock
// entirely clear (not on, not held) with Caps Lock on. Always present. UI thread.
std::optional<bool> GetLockKeyDesignSwitch();

} // namespace UI
