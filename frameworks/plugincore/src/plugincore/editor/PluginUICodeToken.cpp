/*
 * Brackets the outermost stretch of UI code with host notices, the instance's UI lock and two
 * hooks. Notify runs before the lock is taken and after it is released, so this token does not
 * hold its own entry's lock while telling the host. Host calls made inside that stretch run the
 * hooks in reverse.
 */
#include "plugincore/editor/PluginUICodeToken.h"

#include "plugincore/PluginCore.h"

#include "kvbase/util/threads/CriticalSection.h"

PluginUICodeToken::PluginUICodeToken(std::shared_ptr<Atomic::CriticalSection> uiLock, PluginCore* instance)
    : lock_(std::move(uiLock)), instance_(instance)
{
}

void PluginUICodeToken::Notify(uint32_t opcode)
{
    if (PluginCore* instance = instance_.load())
        instance->CallHost(opcode, PluginSide::UI, nullptr);
}

void PluginUICodeToken::OnEnterUICode()
{
    Notify(kHostEnterUI);
    lock_->Enter();
    if (enterHook_)
        enterHook_();
    hostCalls_ = 0;
    owner_ = std::this_thread::get_id();
    inside_ = true;
}

void PluginUICodeToken::OnLeaveUICode()
{
    inside_ = false;
    owner_ = std::thread::id();
    if (leaveHook_)
        leaveHook_();
    lock_->Leave();
    Notify(kHostLeaveUI);
}

void PluginUICodeToken::SetHooks(std::function<void()> enter, std::function<void()> leave)
{
    enterHook_ = std::move(enter);
    leaveHook_ = std::move(leave);
}

bool PluginUICodeToken::InsideOnThisThread() const
{
    return inside_.load() && owner_.load() == std::this_thread::get_id();
}

void PluginUICodeToken::OnEnterHostCall()
{
    // Past this check only the thread holding the UI lock remains, so hostCalls_ can be a plain
    // integer.
    if (!InsideOnThisThread())
        return;
    ++hostCalls_;
    if (leaveHook_)
        leaveHook_();
}

void PluginUICodeToken::OnLeaveHostCall()
{
    if (!InsideOnThisThread())
        return;
    if (--hostCalls_ == 0 && enterHook_)
        enterHook_();
}
