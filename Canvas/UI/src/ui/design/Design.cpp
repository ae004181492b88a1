#include "ui/design/Design.h"

#include "kvbase/util/ConfigFile.h"
#include "ui/core/Frame.h"
#include "ui/core/UICodeToken.h"
#include "ui/platform/HostWindow.h"

namespace UI {

Design::Design(Frame* frame) : frame_(frame), settings_(std::make_unique<Util::ConfigFile>("SOFTWARE/Tolvane"))
{
    ReadSettings();
}

Design::~Design() = default;

void Design::ReadSettings()
{
    // A missing value reads as off.
    prevented_ = settings_->GetInt("PreventRuntimeDesign", 0) != 0;
    notEnabled_ = settings_->GetInt("RuntimeDesignEnable", 0) == 0;
}

void Design::ReloadSettings()
{
    ReadSettings();
    ++settingsReloads_;
}

bool Design::Desired() const
{
    if (prevented_ || notEnabled_ || frame_->IsDesignExcluded())
        return false;
    if (!GetLockKeyDesignSwitch().value_or(false))
        return false;
    const Native::HostWindow* host = frame_->GetHostWindow();
    if (host == nullptr || frame_->GetNativeWindow() == 0)
        return false;
    // A window being closed takes no design mode, unless it is still shown.
    return host->IsVisible() || !host->IsClosePosted();
}

void Design::Reevaluate()
{
    const bool on = held_ || Desired();
    if (on == active_)
        return;
    active_ = on;
}

Rect Design::GetCaptureRect() const
{
    if (captureRect_)
        return *captureRect_;
    const Rect rect = frame_->GetFrameRect();
    return {0, rect.Width() - 1, 0, rect.Height() - 1};
}

} // namespace UI
