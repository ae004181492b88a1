// Test labels: editor
// The instance's editor calls with a product whose factory makes no editor window.
#include "TestDefinition.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include "kvbase/util/PerfLog.h"
#include "platform/os/ThreadPriority.h"
#include "plugincore/Plugin.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "plugincore/editor/PluginUICodeToken.h"
#include "ui/core/Canvas.h"
#include "ui/core/StringWidthCache.h"
#include "ui/core/UICodeToken.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A transform without elements or parameters, enough for an instance to be built and settled. It
// notes what the instance passes on in static lists, which the tests can read without reaching the
// object itself.
class EmptyTransform : public DSP::TransformBase {
public:
    EmptyTransform() : TransformBase(this) {}
    DSP::DSPSetBase* GetDSPSet() override { return nullptr; }
    DSP::ParamSetImpl* GetParamSet() override { return nullptr; }
    bool Query(void*, void*) override { return true; }
    // Takes the host messages of one code and keeps what reached it.
    static constexpr uint32_t kTakenCode = 0x1234u;
    // The message is noted before it is judged, so a refused code shows up in the list too.
    bool HandleHostMessage(PluginSide side, uint32_t code, uint64_t, uint64_t) override
    {
        messages.emplace_back(side, code);
        return code == kTakenCode;
    }
    void HostExtension25(float value) override { extension25.push_back(value); }
    // Reads the marker while the settle is still running, since it is put back once the settle is
    // over.
    bool AfterSettle() override
    {
        settleMarks.push_back(Util::GetSettleThread());
        return false;
    }

    // These lists outlive each instance and are shared by the whole run, so a test clears the ones
    // it reads before it acts.
    static inline std::vector<std::pair<PluginSide, uint32_t>> messages;
    static inline std::vector<float> extension25;
    static inline std::vector<int32_t> settleMarks;
};

// An editor that writes down what the instance tells it.
struct LoggingWindow : UI::MainPluginWindow {
    using MainPluginWindow::MainPluginWindow;
    void CreateContent() override {}
    void OnStateWillLoad() override { log.push_back("will load"); }
    void OnStateLoaded() override { log.push_back("loaded"); }
    // Only the name is logged. The element is ignored, which lets the tests pass a null one.
    void OnParameterChanged(DSP::Element*, const String& parameter) override
    {
        log.push_back(std::string("changed ") + parameter.CStr());
    }
    void OnAudioActivation(bool active) override { log.push_back(active ? "audio on" : "audio off"); }
    // In the calls tested here the flag is the opposite of SetActive's last argument:
    // SetActive(UI, false, false) is logged as "inactive reset", and a call ending in true is
    // logged without "reset".
    void OnActivation(bool active, bool flag) override
    {
        log.push_back(std::string(active ? "active" : "inactive") + (flag ? " reset" : ""));
    }
    static inline std::vector<std::string> log;
};

// A factory whose editor cannot be made: none comes back, or its construction throws; or, when
// asked to, one that writes down what it hears.
class NoEditorFactory : public PluginFactory {
public:
    PluginDefinition* GetDefinition() override { return &definition; }
    DSP::TransformBase* CreateTransform(Plugin*) override
    {
        // Taken here because the instance is still under construction at this point.
        markWhileBuilt = Util::GetSettleThread();
        return new EmptyTransform;
    }
    std::unique_ptr<PluginEditorHost> CreateEditorHost(Plugin& instance) override
    {
        // The real canvas host is used, so the canvas and the error handling around CreateEditor
        // are exercised and only the window is a fake.
        return std::make_unique<CanvasEditorHost>(instance);
    }
    void InstallPalettes(UI::Canvas*) override {}
    UI::MainPluginWindow* CreateEditor(UI::Canvas* canvas, uint64_t parent, const void* topLeft, Plugin* instance,
                                       std::shared_ptr<UI::HostWindowHolder> holder) override
    {
        // Counted before any outcome is chosen, so an attempt that throws is counted as well.
        // Throwing goes before making a window, and with neither flag set the answer is null.
        ++asked;
        givenCanvas = canvas != nullptr;
        if (throws)
            throw std::bad_alloc();
        if (makeWindow)
            return new LoggingWindow(canvas, static_cast<UI::Native::NativeWindow>(parent),
                                     static_cast<const UI::Point*>(topLeft), instance, std::move(holder));
        return nullptr;
    }

    TestDefinition definition;
    // Never set back to zero, so a test compares it with the count it read beforehand.
    int asked = 0;
    bool givenCanvas = false;
    // The factory lives for the whole run, so a test that sets this flag or makeWindow clears it
    // again at its end.
    bool throws = false;
    bool makeWindow = false;
    int32_t markWhileBuilt = 0;
};

// One factory, built on first use, serves both the instance under test and the test that steers
// it.
NoEditorFactory& Factory()
{
    static NoEditorFactory factory;
    return factory;
}

} // namespace

// Defined outside the unnamed namespace, because internal linkage would hide it from the plugin
// code that calls it. The same holds for GetPluginDefinition, which answers from the same factory.
PluginFactory* GetPluginFactory(const KvHostRecord*)
{
    return &Factory();
}
PluginDefinition* GetPluginDefinition(const KvHostRecord*)
{
    return Factory().GetDefinition();
}

namespace {

// A host callback that answers 0 to every request.
int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

// The hive base and the headless windows are built before a test body runs and destroyed after it,
// so they outlive any Plugin local to the test.
class PluginEditorTest : public ::testing::Test, private TestHive::Private {
protected:
    // Sends one zeroed record with only the suboperation set. The record is handed back whatever
    // the status, so a test can also look at the fields after a failure.
    int32_t Editor(Plugin& plugin, uint32_t subOperation, KvEditorRecord* out = nullptr)
    {
        KvEditorRecord record {};
        record.subOperation = subOperation;
        const int32_t status = plugin.HandleEditorCall(record);
        if (out != nullptr)
            *out = record;
        return status;
    }

    HeadlessWindows windows;
};

// A host told 0 would show an editor that is not there.
TEST_F(PluginEditorTest, NoEditorMadeAnswers7AndLeavesTheInstanceWithoutOne)
{
    Plugin plugin(&QuietHost);
    // Both failures hit the same instance, which shows that a failed opening leaves it able to try
    // again.
    for (const bool throws : {false, true}) {
        Factory().throws = throws;
        const int asked = Factory().asked;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Editor(plugin, 0), kPluginNoEditor) << throws;
        // The host hears only 7: the reason a construction threw is in the log.
        const std::string log = testing::internal::GetCapturedStderr();
        // Compared with throws, so the message must be there after an exception and must be
        // missing when the factory merely returned null.
        EXPECT_EQ(log.find("the editor could not be built: std::bad_alloc") != std::string::npos, throws) << log;
        EXPECT_EQ(Factory().asked, asked + 1) << "the factory was asked, each time";
        EXPECT_TRUE(Factory().givenCanvas);
        EXPECT_EQ(EditorOf(plugin), nullptr);
        EXPECT_FALSE(plugin.IsEditorOpen());
        KvEditorRecord record {};
        // With no editor, asking for the native window (6) still succeeds and gives a null handle,
        // and closing (1) is not an error.
        EXPECT_EQ(Editor(plugin, 6, &record), kPluginOk);
        EXPECT_EQ(record.nativeWindow, 0u);
        EXPECT_EQ(Editor(plugin, 1), kPluginOk);
    }
    Factory().throws = false;
}

TEST_F(PluginEditorTest, HostMessagesAndTheFloatExtensionReachTheDSPRoot)
{
    Plugin plugin(&QuietHost);
    EmptyTransform::messages.clear();
    EmptyTransform::extension25.clear();
    EXPECT_EQ(plugin.HandleHostMessage(PluginSide::Processing, EmptyTransform::kTakenCode, 0, 0), kPluginOk);
    EXPECT_EQ(plugin.HandleHostMessage(PluginSide::UI, EmptyTransform::kTakenCode, 0, 0), kPluginOk)
        << "without an editor too";
    // The transform sees this code and declines it, and its refusal becomes the unsupported
    // status.
    EXPECT_EQ(plugin.HandleHostMessage(PluginSide::UI, 0x5678u, 0, 0), kPluginUnsupported);
    // This code is answered by the instance alone: it is absent from the list of messages that
    // reached the transform.
    EXPECT_EQ(plugin.HandleHostMessage(PluginSide::Processing, 0x8070A002u, 0, 0), kPluginOk) << "accepted and ignored";
    EXPECT_EQ(EmptyTransform::messages,
              (std::vector<std::pair<PluginSide, uint32_t>> {{PluginSide::Processing, EmptyTransform::kTakenCode},
                                                             {PluginSide::UI, EmptyTransform::kTakenCode},
                                                             {PluginSide::UI, 0x5678u}}));

    // 2.75 is exact in binary, so plain equality works, and a detour through an integer would lose
    // the fraction.
    plugin.HostExtension25(2.75f);
    EXPECT_EQ(EmptyTransform::extension25, std::vector<float> {2.75f}) << "the host's float arrives whole";
}

// The process-wide settle marker: -1 while an instance is built, the settling thread during a
// settle, and what it was before once the settle is over.
TEST_F(PluginEditorTest, TheSettleMarkerNamesTheBuildAndTheSettlingThread)
{
    Plugin plugin(&QuietHost);
    EXPECT_EQ(Factory().markWhileBuilt, -1);
    EXPECT_EQ(Util::GetSettleThread(), 0) << "construction is done";
    // Cleared after construction, so only the two activations below can add marks.
    EmptyTransform::settleMarks.clear();
    plugin.SetActive(PluginSide::Processing, true, false);
    int32_t audioThread = 0;
    // The second activation runs on a thread of its own, so the two marks must differ. Activating
    // an already active side with these arguments settles again, hence two marks.
    std::thread audio([&] {
        audioThread = static_cast<int32_t>(Platform::Os::CurrentThreadId());
        plugin.SetActive(PluginSide::Processing, true, false);
    });
    // Joined before audioThread and the marks are read, since reading them earlier would race with
    // the thread.
    audio.join();
    ASSERT_EQ(EmptyTransform::settleMarks.size(), 2u);
    EXPECT_EQ(EmptyTransform::settleMarks[0], static_cast<int32_t>(Platform::Os::CurrentThreadId()));
    EXPECT_EQ(EmptyTransform::settleMarks[1], audioThread);
    EXPECT_EQ(Util::GetSettleThread(), 0) << "restored after each settle";
}

TEST_F(PluginEditorTest, TheOpenEditorHearsStateLoadsParameterChangesAndActivation)
{
    Factory().makeWindow = true;
    {
        Plugin plugin(&QuietHost);
        plugin.SetActive(PluginSide::Processing, true, true);
        ASSERT_EQ(Editor(plugin, 0), kPluginOk);
        ASSERT_NE(dynamic_cast<LoggingWindow*>(EditorOf(plugin)), nullptr);
        // Drops whatever was logged while the editor opened.
        LoggingWindow::log.clear();

        // An empty state still counts as a load and gives both "will load" and "loaded".
        plugin.SetState(0, nullptr);
        plugin.SetActive(PluginSide::Processing, true, true);
        plugin.SetActive(PluginSide::UI, false, false);
        plugin.OnParameterChanged(nullptr, String("Outside"));
        {
            // The scope marks this thread as running UI code for the inner block only, so "Gain"
            // is logged and "Outside", sent just before it, is not.
            const UI::UICodeScope inside(plugin.GetUICodeToken());
            plugin.OnParameterChanged(nullptr, String("Gain"));
        }
        // Runs the message posted by the Processing switch. That is why "active" comes last in the
        // log, after the later UI switch and the parameter change.
        windows->PumpPending();
        // The audio side's switch is heard at once and, through the posted message, once more
        // on the editor's own side; a change outside UI code does not reach the editor.
        EXPECT_EQ(LoggingWindow::log, (std::vector<std::string> {"will load", "loaded", "audio on", "inactive reset",
                                                                 "changed Gain", "active"}));

        // Only the editor closes. The instance lives on, so the calls below show that it no longer
        // notifies the window.
        EXPECT_EQ(Editor(plugin, 1), kPluginOk);
        LoggingWindow::log.clear();
        plugin.SetState(0, nullptr);
        plugin.SetActive(PluginSide::Processing, false, true);
        EXPECT_TRUE(LoggingWindow::log.empty()) << "a closed editor hears nothing";
    }
    Factory().makeWindow = false;
}

// Widths measured in one run start the next one warm: the editor's canvas keeps them in the
// instance's cache folder.
TEST_F(PluginEditorTest, TheEditorCanvasKeepsStringWidthsInTheCacheFolder)
{
    const ScratchFolder scratch("editor-width-cache");
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Copied, because setenv may invalidate the text that getenv pointed to. Afterwards previous
    // serves only to tell whether the variable was set.
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("XDG_CACHE_HOME", scratch.path.c_str(), 1);
    {
        // The inner block destroys the instance while the variable still names the scratch folder,
        // so anything written on the way out lands there as well.
        Plugin plugin(&QuietHost);
        testing::internal::CaptureStderr();
        // No window is made, yet the canvas remains with the instance and can be inspected.
        EXPECT_EQ(Editor(plugin, 0), kPluginNoEditor);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(CanvasOf(plugin), nullptr);
        const std::shared_ptr<UI::StringWidthCache> cache = CanvasOf(plugin)->GetStringWidthCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(cache->IsPersistent());
        // The names m and s are the manufacturer and short names that TestDefinition answers, and
        // the final slash is part of the folder.
        EXPECT_EQ(std::string(cache->GetFolder().CStr()), (scratch.path / "m/s/").string());
    }
    // An unset variable is removed again, since setting it to an empty text would not be the same.
    if (previous != nullptr)
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
