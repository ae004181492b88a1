/*
 * Starts the program, runs its message loop and takes everything down in order. VeskMain checks
 * the signal code, takes the instance locks and loads the resources before it hands over to
 * RunApplication, which builds engine, canvas, synthesizer, host window and main window, each
 * leaning on those before it. Saved element parameters are loaded before the window is made and
 * written back after the loop ends, while the elements still exist. The result is the process's
 * exit code: 0 also when another instance is already running.
 */
#include "standalone/app/Startup.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/vecmath/VecMath.h"
#include "platform/fft/RealFft.h"
#include "platform/midi/MidiPorts.h"
#include "platform/os/NamedLock.h"
#include "platform/os/SpecialFolders.h"
#include "platform/window/WindowSystem.h"
#include "standalone/analytics/AnalyticsManager.h"
#include "standalone/app/AppConsole.h"
#include "standalone/app/MainAppWindow.h"
#include "standalone/app/QuitSignals.h"
#include "standalone/bridge/AudioEngine.h"
#include "standalone/crash/CrashReporterClient.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/dialogs/DrawnMessageBox.h"
#include "ui/platform/Application.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Standalone {

namespace {

using Id = Identity;

// Where usage data would be kept: the per-user data folder, "Tolvane/Vesk 2/UserData".
String AnalyticsDataFolder()
{
    const std::string base = Platform::Os::UserDataFolder().value_or(std::string());
    return String((base + "/" + Id::kMaker + "/" + Id::kProductFolder + "/UserData").c_str());
}

// Uses the installed presenter, so InstallBoxes has to run first; both entry points begin with it.
void FatalBox(const String& text)
{
    UI::Native::ShowMessageBox(0, "Fatal Error", text, false, 0);
}

// Until the canvas exists a box is a line on standard error.
void InstallBoxes(const StartOptions& options)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    // Boxes supplied by the caller stay for the whole run: RunApplication then leaves out the
    // drawn ones too.
    if (options.boxes) {
        platform.SetMessageBoxPresenter(options.boxes);
        return;
    }
    platform.SetMessageBoxPresenter([](const UI::Native::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s: %s\n", String::FromWide(request.caption.c_str()).CStr(),
                     String::FromWide(request.text.c_str()).CStr());
        return false;
    });
}

std::unique_ptr<Platform::Midi::Backend> Midi(const StartOptions& options)
{
    // Called once for the engine and once for the synthesizer, so the factory runs twice and
    // neither shares the other's pointer. Null when no factory is given.
    return options.midi ? options.midi() : nullptr;
}

} // namespace

// Transforms a test signal forward and back. Returns 0 on success, 1 without a plan, 2 if the
// first bin is wrong and 3 if the signal does not come back.
int CheckSignalProcessing()
{
    constexpr int kOrder = 6;
    Platform::FFT::RealPlan* plan = Platform::FFT::CreateRealPlan(kOrder);
    if (plan == nullptr)
        return 1;
    const int points = Platform::FFT::RealPlanPoints(plan);
    // A real transform of n points has n/2 + 1 complex bins, hence n + 2 floats: 66 for 64 points.
    std::vector<float> time(points), spectrum(points + 2), back(points);
    std::vector<unsigned char> work(Platform::FFT::RealPlanWorkBytes(plan));
    // The second term steps through 0, 0.25 and 0.5, which gives the signal a clear non-zero sum
    // for the first-bin check.
    for (int i = 0; i < points; ++i)
        time[i] = std::sin(0.3f * i) + 0.25f * static_cast<float>(i % 3);
    Platform::FFT::RealForward(plan, time.data(), spectrum.data(), work.data());
    Platform::FFT::RealInverse(plan, spectrum.data(), back.data(), work.data());
    // Freed before the checks, so that none of the early returns below leaks the plan.
    Platform::FFT::DestroyRealPlan(plan);
    float dc = 0.0f;
    for (float v : time)
        dc += v;
    // The first bin of an unscaled forward transform is the sum of the samples. The tolerance
    // grows with the length: 0.064 for 64 points.
    if (std::fabs(spectrum[0] - dc) > 1e-3f * points)
        return 2;
    // The inverse has to undo the scaling itself, as no division by the length is done here. The
    // isfinite test is needed because a comparison with NaN is false and would let it pass.
    for (int i = 0; i < points; ++i)
        if (!std::isfinite(back[i]) || std::fabs(back[i] - time[i]) > 1e-4f)
            return 3;
    return 0;
}

int VeskMain(const StartOptions& options)
{
    InstallBoxes(options);
    // The vector kit picks its processor-specific code before anything else runs.
    int status = Util::VecMath::Init();
    // Runs only if the vector kit came up. Both share status, so the number in the box can come
    // from either.
    if (status == 0)
        status = CheckSignalProcessing();
    if (status != 0) {
        FatalBox(String("Signal processing failed to initialize (Error: %1). Please contact Tolvane Support.")
                     .ArgInt(status));
        return status;
    }
    // The shared lock is only ever taken; the exclusive one tells a second instance to leave.
    Platform::Os::AcquireNamedLock(Id::kSharedLock, false);
    // Only HeldElsewhere ends the start; with any other result the program goes on.
    if (Platform::Os::AcquireNamedLock(Id::kAppLock, true) == Platform::Os::NamedLockResult::HeldElsewhere)
        return 0;
    Util::ResourceManager::Instance().LoadEmbedded(String(Id::kResourceArchive));
    return RunApplication(options);
}

int RunApplication(const StartOptions& options)
{
    int code = 0;
    // Repeated for callers that enter here without VeskMain.
    InstallBoxes(options);
    // Declared outside the block below, so it outlives the application and the engine and is still
    // there during their teardown.
    CrashReporterClient crash(Id::kProductKey, Id::kVersion, Id::kBuild, false);
    crash.SetDisplayName(Id::kDisplayName);
    crash.SetCatchAll(true);
    crash.RegisterThread();
    {
        Application application(Id::kMaker, Id::kProductKey);
        const std::shared_ptr<Util::ConfigFile> settings = application.GetSettings();
        bool ok = false;
        // ok is filled in through a reference; an engine that reports false is not used further,
        // only freed.
        auto engine = std::make_unique<AudioEngine::AudioEngine>(Id::kChannelFormat, ok, Midi(options));
        if (!ok) {
            FatalBox("The audio engine could not be instantiated (check temp file).");
            code = 1;
        } else {
            engine->SetSampleRate(Id::kSampleRate);
            auto canvas = std::make_unique<UI::Canvas>(Id::kMaker, Id::kCanvasCode, Id::kCanvasSecondCode,
                                                       Id::kResourcePath, Id::kLayoutFolder);
            UI::PrepareCanvas(*canvas); // the product's widget hooks and palette
            // The drawn boxes need the canvas, so until this line messages go to standard error.
            if (!options.boxes)
                UI::Native::InstallDrawnMessageBoxes(canvas.get());
            // The synthesizer is given plain pointers to the settings and to the engine's element
            // host, so both have to outlive it.
            auto synth = std::make_shared<DSP::VeskTransform>(settings.get(), nullptr, engine->GetElementHost(), 0,
                                                              static_cast<float>(Id::kSampleRate), Id::kChannelFormat,
                                                              UI::MakeEditorObjects);
            engine->AttachSynth(synth, Midi(options));
            DSP::DSPSet* set = synth->GetDSPSet();
            for (const auto& [name, element] : set->GetElements())
                if (element)
                    DSP::Element::LoadPersistentParams(name, *element, *settings);

            const Analytics::ProductInfo product {String(), String(Id::kProductKey), String(Id::kVersion),
                                                  String(Id::kBuild), AnalyticsDataFolder()};
            // A missing setting counts as off.
            const bool analyticsOn = settings->GetBool("EnableAnalytics", false);
            auto analytics = options.analytics != nullptr
                                 ? std::make_shared<Analytics::AnalyticsManager>(product, analyticsOn,
                                                                                 *options.analytics)
                                 : std::make_shared<Analytics::AnalyticsManager>(product, analyticsOn);
            analytics->SetEnabled(analyticsOn);

            std::unique_ptr<UI::Native::HostWindow> host =
                UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
                    canvas.get(), String("%1 Host Window").Arg(Id::kDisplayName),
                    std::make_unique<UI::AppConsoleFrame>(canvas.get()), nullptr);
            UI::Native::HostWindowStyle style;
            // The edges are inclusive, hence the - 1: a left of 100 and a width of 800 give a
            // right edge of 899.
            const UI::Rect client {Id::kLeft, Id::kLeft + Id::kWidth - 1, Id::kTop, Id::kTop + Id::kHeight - 1};
            application.OpenMainHostWindow(*host, *canvas, client, false, Id::kDisplayName, true, style, false, false);
            // The opening size is also the smallest: the user can enlarge the window but not
            // shrink it below this.
            host->minClientWidth = Id::kWidth;
            host->minClientHeight = Id::kHeight;
            host->ApplySizeLimits();
            // Has to come before the main window, which builds the editor's widgets in its
            // constructor.
            RegisterWidgetTypes(*canvas);

            auto* window = new UI::MainAppWindow(canvas.get(), host.get(), *engine, set, settings, options.editor);
            window->GetConsole().SetParamSet(synth->GetParamSet());
            // Services the engine on each tick of the main window. The plain pointer holds because
            // the window is deleted before the engine.
            window->Tick.connect([bridge = engine.get()] { bridge->ServiceUI(); });
            // A termination request from the system is File > Exit chosen: the settings are saved.
            const uint32_t quitMessage = Platform::Window::WindowSystem::RegisterMessage("Tolvane Quit Signal");
            host->SetMessageHandlerFunction(
                [window](uint64_t, int64_t) {
                    window->OnExitCommand();
                    return int64_t {0};
                },
                {quitMessage});
            // The callback runs on the watcher thread, so it captures copies of a handle and a
            // number and only posts; the handler above then runs from the message loop.
            const QuitSignals signals([native = host->GetNativeWindow(), quitMessage] {
                Platform::Window::WindowSystem::Current().Post(native, quitMessage, 0, 0);
            });
            if (options.started)
                options.started(*window);

            code = application.Run();

            for (const auto& [name, element] : set->GetElements())
                if (element)
                    DSP::Element::SavePersistentParams(name, *element, *settings);
            // The handler captures window as a plain pointer, so it is removed before the window
            // is deleted.
            host->SetMessageHandlerFunction(nullptr, {});
            delete window; // before its host window, whose frame it lives in
            host.reset();
            analytics->Shutdown(true);
            analytics.reset();
            // Released before the engine, whose element host it was built on, and after the window
            // that showed its elements.
            synth.reset();
            canvas.reset();
        }
        // Reached on the failure path too, and still ahead of the end of application's scope.
        engine.reset();
    }
    return code;
}

} // namespace Standalone
