#include "ui/platform/HostWindowBase.h"

#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/DragDrop.h"
#include "ui/core/Frame.h"
#include "ui/core/PresentDrawContext.h"
#include "ui/core/ScreenCapture.h"
#include "ui/core/Window.h"
#include "ui/platform/Application.h"
#include "ui/platform/NativeMenu.h"
#include "ui/platform/PlatformSupportFactoryNative.h"
#include "ui/platform/SimpleTimer.h"

namespace UI::Native {

HostWindowBase::HostWindowBase(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                               std::shared_ptr<Util::ConfigFile> settings)
    : canvas_(canvas), name_(name), settings_(std::move(settings)),
      codeToken_(canvas != nullptr ? canvas->GetUICodeToken() : nullptr),
      frame_(frame ? std::move(frame) : std::make_unique<Frame>(canvas))
{
    if (!settings_ && Application::GetCurrent() != nullptr)
        settings_ = Application::GetCurrent()->GetSettings();
    frame_->SetHostWindow(this);
}

HostWindowBase::~HostWindowBase()
{
    menuBar_.reset();
    timer_.reset();
    if (frame_) {
        // The host owns the window it carries.
        delete frame_->GetRootWindow();
        frame_.reset();
    }
    drawContext_.reset();
    RevokeDrops();
    if (dropTarget_ != nullptr) {
        dropTarget_->Detach();
        dropTarget_->Release();
    }
}

bool HostWindowBase::IsMouseOver() const
{
    if (!frame_ || native_ == 0)
        return false;
    const Point inFrame = PlatformSupportFactoryNative::Instance().GetMousePosition(*frame_);
    const Point origin = PlatformSupportFactoryNative::Instance().GetFrameScreenOrigin(*frame_);
    const Rect frameRect = frame_->GetFrameRect();
    const Point screen {inFrame.x + frameRect.left + origin.x, inFrame.y + frameRect.top + origin.y};
    return Platform::Window::WindowSystem::Current().WindowFromPoint({screen.x, screen.y}) == native_;
}

void HostWindowBase::SetMessageHandler(int64_t (*function)(void*, uint64_t, int64_t), void* context,
                                       const std::vector<uint32_t>& messages)
{
    messageHandler_ = function;
    messageContext_ = context;
    handledMessages_ = messages;
}

void HostWindowBase::SetMessageHandlerFunction(std::function<int64_t(uint64_t, int64_t)> function,
                                               std::vector<uint32_t> messages)
{
    messageFunction_ = std::move(function);
    handledMessages_ = std::move(messages);
}

bool HostWindowBase::HasSizeLimits() const
{
    return minClientWidth || minClientHeight || maxClientWidth || maxClientHeight;
}

bool HostWindowBase::LimitClientRect(Rect& client) const
{
    const Rect before = client;
    if (minClientWidth && client.Width() < *minClientWidth)
        client.right = client.left + *minClientWidth - 1;
    if (minClientHeight && client.Height() < *minClientHeight)
        client.bottom = client.top + *minClientHeight - 1;
    if (maxClientWidth && client.Width() > *maxClientWidth)
        client.right = client.left + *maxClientWidth - 1;
    if (maxClientHeight && client.Height() > *maxClientHeight)
        client.bottom = client.top + *maxClientHeight - 1;
    return client != before;
}

void HostWindowBase::AttachFrame()
{
    if (frame_)
        frame_->SetNativeWindow(native_, native_ != 0 ? drawContext_.get() : nullptr);
    RegisterDrops();
}

HostWindowDropTarget& HostWindowBase::EnsureDropTarget()
{
    if (dropTarget_ == nullptr) {
        dropTarget_ = new HostWindowDropTarget(this);
        dropTarget_->AddRef();
    }
    return *dropTarget_;
}

void HostWindowBase::RegisterDrops()
{
    if (dropTarget_ == nullptr || native_ == 0 || dropRegistered_ == native_)
        return;
    RevokeDrops();
    RegisterDragDrop(native_, dropTarget_);
    dropRegistered_ = native_;
}

void HostWindowBase::RevokeDrops()
{
    if (dropRegistered_ == 0)
        return;
    RevokeDragDrop(dropRegistered_);
    dropRegistered_ = 0;
}

void HostWindowBase::SetAcceptedDropFormats(const std::set<String>& formats)
{
    dropFormats_ = formats;
    HostWindowDropTarget& target = EnsureDropTarget();
    target.ClearFormats();
    for (const String& name : formats)
        target.RegisterFormat(name);
    if (acceptFileDrops_)
        target.RegisterFormat("FilePaths");
    RegisterDrops();
}

void HostWindowBase::AcceptFileDrops()
{
    acceptFileDrops_ = true;
    EnsureDropTarget().RegisterFormat("FilePaths");
    RegisterDrops();
}

uint32_t HostWindowBase::StartDrag(const DragSource& source)
{
    auto* dropSource = new HostWindowDropSource(this);
    const uint32_t effect = dropSource->RunDrag(source);
    dropSource->Release();
    return effect;
}

uint32_t HostWindowBase::StartFileDrag(const String& path)
{
    auto* dropSource = new HostWindowDropSource(this);
    const uint32_t effect = dropSource->RunFileDrag(path);
    dropSource->Release();
    return effect;
}

void HostWindowBase::Open(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect,
                          bool maximized, bool show, const HostWindowStyle& style, bool keepRequestedSize,
                          bool fitToWorkArea)
{
    if (!frame_ || !settings_ || native_ != 0)
        return;
    windowRect_ = rect;
    const String saved = settings_->GetString(GeometryKey(name_, "Geometry"), String());
    if (!saved.IsEmpty()) {
        bool ok = false;
        const Rect restored = Rect::Parse(saved, &ok);
        if (ok && !restored.IsEmpty()) {
            windowRect_ = restored;
            if (keepRequestedSize) {
                windowRect_.right = rect.right + (restored.left - rect.left);
                windowRect_.bottom = rect.bottom + (restored.top - rect.top);
            }
        }
    }
    if (fitToWorkArea && parent == 0)
        windowRect_ = FitRectToWorkArea(windowRect_);
    if (HasSizeLimits()) {
        auto& platform = PlatformSupportFactoryNative::Instance();
        Rect client = platform.WindowRectToClientRect(windowRect_, HasMenuBar(), style, title);
        if (LimitClientRect(client))
            windowRect_ = platform.ClientRectToWindowRect(client, HasMenuBar(), style, title);
    }
    maximized_ = keepRequestedSize ? maximized
                                   : settings_->GetUInt(GeometryKey(name_, "Maximized"), maximized ? 1 : 0) != 0;
    style_ = style;
    parent_ = parent;
    CreateNativeWindow(owner, parent, title);
    UpdateClientRect();
    AttachFrame();
    openedWithGeometry_ = true;
    if (show)
        Show(true);
}

void HostWindowBase::OpenAt(NativeWindow owner, NativeWindow parent, const String& title, const Rect& rect,
                            bool maximized, bool show, const HostWindowStyle& style, bool fitToWorkArea)
{
    if (!frame_ || native_ != 0)
        return;
    windowRect_ = rect;
    maximized_ = maximized;
    style_ = style;
    if (fitToWorkArea && parent == 0)
        windowRect_ = FitRectToWorkArea(windowRect_);
    parent_ = parent;
    CreateNativeWindow(owner, parent, title);
    title_ = title;
    AttachFrame();
    if (show && created_)
        Show(true);
    UpdateClientRect();
}

void HostWindowBase::SaveGeometryAndDetach()
{
    nativeWindowClosing(this);
    if (openedWithGeometry_ && !IsFullScreen() && settings_) {
        settings_->SetString(GeometryKey(name_, "Geometry"), GetNormalRect().ToString());
        settings_->SetUInt(GeometryKey(name_, "Maximized"), IsMaximized() ? 1 : 0);
    }
    if (settings_)
        settings_->SetUInt(GeometryKey(name_, "FullScreen"), IsFullScreen() ? 1 : 0);
    timer_.reset();
    RevokeDrops();
    if (Application* application = Application::GetCurrent();
        application != nullptr && native_ != 0 && application->GetMainWindow() == native_)
        Platform::Window::WindowSystem::Current().PostQuit(0);
    visible_ = false;
    maximized_ = false;
    closePosted_ = false;
    if (frame_)
        frame_->SetNativeWindow(0, nullptr);
}

void HostWindowBase::SetFrame(std::unique_ptr<Frame> frame)
{
    if (frame.get() == frame_.get())
        return;
    if (frame_)
        delete frame_->GetRootWindow();
    frame_ = std::move(frame);
    if (!frame_)
        return;
    frame_->SetHostWindow(this);
    AttachFrame();
    if (native_ != 0)
        UpdateClientRect();
}

void HostWindowBase::SetKeyForwardWindow(NativeWindow window, bool post)
{
    keyForwardWindow_ = window;
    postForwardedKeys_ = post;
}

void HostWindowBase::SetKeyForwardLevels(int levels, bool post)
{
    keyForwardLevels_ = levels;
    postForwardedKeys_ = post;
}

void HostWindowBase::SetKeyHooks(KeyboardMessageHandler* first, KeyboardMessageHandler* second)
{
    firstKeyHook_ = first;
    secondKeyHook_ = second;
}

void HostWindowBase::SetTickCallback(void (*function)(void*), void* context)
{
    tickFunction_ = function;
    tickContext_ = context;
}

void HostWindowBase::StartTimer(uint32_t intervalMs)
{
    timerInterval_ = intervalMs;
    timer_.reset();
    timer_ = std::make_unique<SimpleTimer>([this] { OnTimerTick(); }, intervalMs, false, codeToken_,
                                           SimpleTimer::kNormalPriority);
}

void HostWindowBase::EnsureTimer(uint32_t intervalMs)
{
    if (!frame_)
        return;
    timerInterval_ = intervalMs;
    if (!timer_)
        StartTimer(intervalMs);
}

void HostWindowBase::OnTimerTick()
{
    if (!ticking_ && tickFunction_ != nullptr && tickContext_ != nullptr) {
        ticking_ = true;
        tickFunction_(tickContext_);
        ticking_ = false;
    }
    if (canvas_ != nullptr)
        canvas_->Tick();
}

Menu* HostWindowBase::GetMenuBar()
{
    if (!frame_)
        return nullptr;
    if (!menuBar_) {
        menuBar_.reset(PlatformSupportFactoryNative::Instance().CreateMenu());
        if (!menuBar_)
            return nullptr;
        UpdateClientRect();
        menuBar_->SetOwner(this);
        ApplySizeLimits();
    }
    return menuBar_.get();
}

void HostWindowBase::MenuBarChanged()
{
    UpdateClientRect();
    ApplySizeLimits();
    RequestUpdate();
}

void HostWindowBase::ApplySizeLimits()
{
    if (applyingLimits_)
        return;
    applyingLimits_ = true;
    SizeLimitsChanged();
    Rect client = clientRect_;
    if (HasSizeLimits() && native_ != 0 && LimitClientRect(client)) {
        const Rect window = PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(client, HasMenuBar(),
                                                                                            style_, GetTitle());
        SetWindowRect(windowRect_.left, windowRect_.top, window.Width(), window.Height());
    }
    applyingLimits_ = false;
}

} // namespace UI::Native
