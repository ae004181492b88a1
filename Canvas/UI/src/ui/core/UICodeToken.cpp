#include "ui/core/UICodeToken.h"

#include "platform/window/WindowSystem.h"

namespace UI {

void CanvasUICodeToken::Enter()
{
    if (nesting_.fetch_add(1) + 1 == 1)
        OnEnterUICode();
}

void CanvasUICodeToken::Leave()
{
    if (nesting_.fetch_sub(1) - 1 == 0)
        OnLeaveUICode();
}

UICodeScope::UICodeScope(std::shared_ptr<CanvasUICodeToken> token) : token_(std::move(token))
{
    if (token_)
        token_->Enter();
}

UICodeScope::~UICodeScope()
{
    if (token_)
        token_->Leave();
}

std::optional<bool> GetLockKeyDesignSwitch()
{
    using namespace Platform::Window;
    const WindowSystem& system = WindowSystem::Current();
    const uint16_t numLock = system.GetKeyState(VK_NUMLOCK);
    const bool capsOn = (system.GetKeyState(VK_CAPITAL) & 1) != 0;
    const bool numOn = (numLock & 1) != 0;
    return (numOn && !capsOn) || (numLock == 0 && capsOn);
}

} // namespace UI
