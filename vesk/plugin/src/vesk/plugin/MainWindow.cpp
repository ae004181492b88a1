#include "vesk/plugin/MainWindow.h"

#include "vesk/controllers/EditorFileDialogs.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioDisplay.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/VeskView.h"

#include "plugincore/Plugin.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PngWriter.h"
#include "ui/core/ScreenCapture.h"
#include "ui/core/WindowAnimator.h"
#include "ui/dialogs/DrawnMessageBox.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace UI {

namespace {

DSP::Vesk::VeskDSPSetContents* ContentsOf(DSP::DSPSet* set)
{
    return set != nullptr ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents()) : nullptr;
}

// Every shown display has its final picture (a hidden one computes nothing).
bool DisplaysSettled(const Window* window)
{
    if (window == nullptr || !window->IsVisible())
        return true;
    if (const auto* display = dynamic_cast<const AudioDisplay*>(window); display && !display->IsPictureSettled())
        return false;
    return std::all_of(window->GetChildren().begin(), window->GetChildren().end(),
                       [](const Window* child) { return DisplaysSettled(child); });
}

// Without a screen a drawn box or dialog would wait for a click that never comes.
bool OnAScreen()
{
    return dynamic_cast<Platform::Window::HeadlessWindowSystem*>(&Platform::Window::WindowSystem::Current()) == nullptr;
}

} // namespace

MainWindow::MainWindow(Canvas* canvas, Native::NativeWindow parent, const Point* topLeft, Plugin* instance,
                       std::shared_ptr<HostWindowHolder> holder)
    : MainPluginWindow(canvas, parent, topLeft, instance, std::move(holder)), canvas_(canvas)
{
    if (canvas_ == nullptr)
        return;
    PublishEngineObjects(*canvas_, GetSet());
    if (OnAScreen())
        boxes_ = std::make_unique<Native::ScopedDrawnMessageBoxes>(canvas_);
}

MainWindow::~MainWindow()
{
    resizeConnection_.disconnect();
    dialogs_.reset();
    boxes_.reset();
    // The canvas keeps the first value of a name: the next window publishes its own only once
    // these are gone.
    if (canvas_ != nullptr)
        WithdrawEngineObjects(*canvas_);
}

DSP::DSPSet* MainWindow::GetSet()
{
    return dynamic_cast<DSP::DSPSet*>(GetDSPSet());
}

VeskController* MainWindow::GetRootController() const
{
    DSP::TransformBase* transform = GetInstance() != nullptr ? GetInstance()->GetTransform() : nullptr;
    DSP::Vesk::VeskDSPSetContents* contents = transform != nullptr
                                                  ? ContentsOf(dynamic_cast<DSP::DSPSet*>(transform->GetDSPSet()))
                                                  : nullptr;
    return contents != nullptr ? contents->GetRootController().get() : nullptr;
}

int MainWindow::RefreshIntervalForRate(std::optional<double> hertz)
{
    if (!hertz || !std::isfinite(*hertz) || !(*hertz > 0.0))
        return kRefreshIntervalMs;
    const float interval = 1000.0f / static_cast<float>(*hertz) * 2.0f;
    // A timer of 0 ms would spin the UI thread.
    return std::max(1, static_cast<int>(std::round(interval)));
}

void MainWindow::CreateRootView()
{
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return;
    // Before the root view: its first idle tick may already ask for the library folder.
    if (!dialogs_ && OnAScreen())
        dialogs_ = std::make_unique<EditorFileDialogs>(GetRootController(), frame);
    rootView_ = new VeskView(frame, GetRootController());
    rootView_->SetBounds(0, 0, frame->GetWidth(), frame->GetHeight());
    frame->SetRootWindow(rootView_);
    if (Native::HostWindow* host = GetHostWindow()) {
        refreshInterval_ = RefreshIntervalForRate(host->GetRefreshRate());
        host->StartTimer(static_cast<uint32_t>(refreshInterval_));
    }
    resizeConnection_ = rootView_->ResizeRequested.connect(
        [this](const Point& delta) { OnResizeRequest(delta.x, delta.y); });
}

void MainWindow::OnResizeRequest(int dx, int dy)
{
    Plugin* instance = GetInstance();
    if (instance == nullptr || !instance->CanResizeEditor())
        return;
    const Size frame = GetFrameSize();
    const int width = frame.width + dx;
    const int height = frame.height + dy;
    instance->RequestEditorSize(width, height);
    if (VeskController* controller = GetRootController())
        controller->SetEditorSize(width, height, true);
}

void MainWindow::OnRefresh()
{
    if (VeskController* controller = GetRootController())
        controller->RefreshControllers();
}

void MainWindow::OnIdle()
{
    if (rootView_ != nullptr)
        rootView_->OnIdle();
}

void MainWindow::OnResized(const Size& size)
{
    if (size.width < kMinStoredWidth && size.height < kMinStoredHeight)
        return;
    if (VeskController* controller = GetRootController())
        controller->SetEditorSize(size.width, size.height, true);
}

bool MainWindow::CanClose()
{
    return !dialogs_ || !dialogs_->IsShowing();
}

bool MainWindow::GetPluginInfo(const String& /*query*/, const void* /*argument*/, PluginInfoReply& /*reply*/)
{
    return false;
}

bool MainWindow::HandleAutomationCommand(const String& command, Window* widget,
                                         TestAutomation::AutomationResponse& response)
{
    return rootView_ != nullptr && rootView_->HandleAutomationQuery(command, widget, response);
}

bool MainWindow::CustomHook1(int code, uint64_t first, int64_t second)
{
    if (code != kScreenshotMessage)
        return false;
    if (first == 0 || second < 1 || second > kMaxScreenshotPathBytes)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(static_cast<uintptr_t>(first));
    // A NUL inside would cut the path short: another file than the one named.
    if (std::find(bytes, bytes + second, '\0') != bytes + second)
        return false;
    return WriteScreenshot(String(bytes, static_cast<unsigned>(second)));
}

void MainWindow::Settle()
{
    Frame* frame = GetFrame();
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    auto* headless = dynamic_cast<Platform::Window::HeadlessWindowSystem*>(&system);
    if (headless == nullptr) {
        system.PumpPending();
        return;
    }
    // The displays' pictures are made on the updater's thread in real time, while this clock only
    // moves when stepped: their wait is bounded by the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxDisplayWaitMs);
    for (int step = 0;; ++step) {
        headless->Sleep(static_cast<uint32_t>(kRefreshIntervalMs));
        headless->PumpPending();
        const bool drawn = DisplaysSettled(frame->GetRootWindow());
        if (drawn && frame->GetAnimator().Count() == 0 && frame->GetDirtyRects().empty())
            return;
        if (drawn ? step + 1 >= kMaxSettleSteps : std::chrono::steady_clock::now() >= deadline)
            return;
        if (!drawn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// The frame painted whole into a memory context of its own, its shown context put back after.
std::shared_ptr<DIBits> PaintWhole(Frame& frame)
{
    const Native::NativeWindow native = frame.GetNativeWindow();
    DrawContext* shown = frame.GetDrawContext();
    MemoryDrawContext context(String("Screenshot"));
    const bool wasEnabled = frame.IsPaintEnabled();
    frame.SetNativeWindow(native, &context);
    frame.SetPaintEnabled(true);
    frame.Paint();
    frame.SetPaintEnabled(wasEnabled);
    frame.SetNativeWindow(native, shown);
    std::shared_ptr<DIBits> image = context.GrabBitmap();
    return image && image->Pixels() != nullptr ? image : nullptr;
}

// The part of the window's picture that lies over the editor's, at its place on the screen.
void CopyOver(const DIBits& window, Point at, DIBits& editor)
{
    const int left = std::max(at.x, 0), right = std::min(at.x + window.Width(), editor.Width());
    const int top = std::max(at.y, 0), bottom = std::min(at.y + window.Height(), editor.Height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            editor.At(x, y) = window.At(x - at.x, y - at.y) | 0xFF000000u;
}

} // namespace

bool MainWindow::WriteScreenshot(const String& path)
{
    Frame* frame = GetFrame();
    if (frame == nullptr || path.IsEmpty())
        return false;
    Settle();
    const std::shared_ptr<DIBits> image = PaintWhole(*frame);
    if (!image)
        return false;
    // The floating windows a user sees over the editor (the mix window, the modulation view, the
    // browser, the macros) are in the picture where they stand: a picture of the main window
    // alone showed a state whose window floats as if nothing had opened.
    if (rootView_ != nullptr) {
        const Point origin = frame->GetScreenOrigin();
        for (Native::HostWindow* host : {rootView_->GetFloatingMixerHost(), rootView_->GetFloatingModViewHost(),
                                         rootView_->GetFloatingPresetHost(), rootView_->GetFloatingMacroHost()}) {
            Frame* floating = host != nullptr && host->IsVisible() ? host->GetFrame() : nullptr;
            if (floating == nullptr || floating->GetRootWindow() == nullptr)
                continue;
            if (const std::shared_ptr<DIBits> window = PaintWhole(*floating)) {
                const Point at = floating->GetScreenOrigin();
                CopyOver(*window, {at.x - origin.x, at.y - origin.y}, *image);
            }
        }
    }
    // Searching the encoder settings for the smallest file would take longer than drawing.
    return PNG::WritePixels(*image, path, false) == PNG::kWritten;
}

} // namespace UI
