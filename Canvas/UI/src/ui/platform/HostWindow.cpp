#include "ui/platform/HostWindow.h"

#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace UI::Native {

HostWindow::HostWindow(Canvas* canvas, const String& name, NativeWindow owner,
                       std::shared_ptr<Util::ConfigFile> settings)
    : name_(name), owner_(owner), native_(PlatformSupportFactory::Instance().CreateNativeWindow(0, false)),
      settings_(std::move(settings)), frame_(std::make_unique<Frame>(canvas, native_))
{
    frame_->SetHostWindow(this);
}

HostWindow::~HostWindow()
{
    // The host owns the window it carries.
    delete frame_->GetRootWindow();
    frame_.reset();
    PlatformSupportFactory::Instance().DestroyNativeWindow(native_);
}

bool HostWindow::Open(NativeWindow owner, const Rect& rect, const String& title, bool)
{
    owner_ = owner;
    bounds_ = rect;
    title_ = title;
    return true;
}

} // namespace UI::Native
