// Test labels: editor
#include "PluginHostFixture.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "platform/window/Messages.h"
#include "plugincore/editor/ConsoleCommand.h"
#include "plugincore/editor/DSPFrame.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/TestAutomation.h"

#include "kvbase/util/params/FloatParam.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Platform::Window::DeviceEvent;
using UI::Native::PlatformSupportFactory;

// What CreateEditor's window will be: it records the hooks the base calls.
struct EditorWindow : UI::MainPluginWindow {
    using MainPluginWindow::MainPluginWindow;
    // The hooks write into one shared log, so a test can compare the order in which hooks of
    // different kinds ran, not just that each ran.
    void CreateContent() override { log.push_back("content"); }
    void OnRefresh() override { log.push_back("refresh"); }
    // Counted apart from the log: the idle test reads this number after each tick, and idles never
    // add entries to the hook sequences the other tests compare.
    void OnIdle() override { ++idles; }
    void OnActivation(bool active, bool) override { log.push_back(active ? "active" : "inactive"); }
    void OnAudioActivation(bool active) override { log.push_back(active ? "audio on" : "audio off"); }
    // Type 0 does not arrive here: the message test posts it and finds "refresh" in the log, while
    // type 7 comes through as "posted 7".
    bool OnPostedMessage(unsigned type) override
    {
        log.push_back("posted " + std::to_string(type));
        return true;
    }
    std::vector<std::string> log;
    int idles = 0;
};

// Keeps each answer as text under its key, whatever its kind, so one map serves integers, texts
// and reals. std::to_string writes a real with six decimals (0.0 becomes "0.000000"), which is why
// the tests parse the seconds back instead of comparing strings.
struct Reply : UI::PluginInfoReply {
    void SetInteger(const String& key, int64_t value) override { entries[key.CStr()] = std::to_string(value); }
    void SetText(const String& key, const String& value) override { entries[key.CStr()] = value.CStr(); }
    void SetReal(const String& key, double value) override { entries[key.CStr()] = std::to_string(value); }
    std::map<std::string, std::string> entries;
};

// An instance and, on a headless window system with a manual clock, the host's editor window
// (shown and focused at (200, 100)) our editor is made a child of.
class EditorFixture : public ::testing::Test, public PluginHostFixture {
protected:
    // hostFormat is read here, so a derived fixture that wants another format must set it in its
    // constructor; a change in the test body comes too late for Create.
    void SetUp() override
    {
        ASSERT_EQ(Create(44100.0f, hostFormat), 0);
        Platform::Window::WindowDescription description;
        // The order is left, right, top, bottom with inclusive edges: 200 to 1399 is 1200 pixels
        // wide, 100 to 899 is 800 high. The window procedure below answers 0 to every message, so
        // the parent takes no part in what is tested.
        description.rect = {200, 1399, 100, 899};
        hostParent = windows->CreateWindow(
            description, [](Platform::Window::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(hostParent, true, true);
        windows->SetFocus(hostParent);
        // The clock only moves when a test moves it. It starts at 1000, which the first entry of
        // the idle test repeats.
        At(1000);
    }
    // The editor goes before its parent, since its native window is a child of hostParent. A test
    // that has already reset the window is fine: resetting an empty pointer does nothing.
    void TearDown() override
    {
        window.reset();
        windows->DestroyWindow(hostParent);
    }
    void At(uint32_t ms) { windows->SetTickCount(ms); }
    // Builds the editor under the given parent and keeps it in the fixture. A second call
    // constructs the new window before the assignment destroys the old one, so both exist for a
    // moment, and a reference returned by an earlier call dangles afterwards. topLeft is a local,
    // so its address is valid only while the constructor runs.
    EditorWindow& Make(UI::Native::NativeWindow parent, std::shared_ptr<UI::HostWindowHolder> holder = nullptr)
    {
        const UI::Point topLeft {0, 0};
        window = std::make_unique<EditorWindow>(&canvas, parent, &topLeft, &Instance(), std::move(holder));
        return *window;
    }
    EditorWindow& Make() { return Make(hostParent); }
    // Needs a live window: call it after Make and before window.reset(). The reference belongs to
    // the current editor, so take it again after another Make.
    UI::DSPFrame& Frame() { return *dynamic_cast<UI::DSPFrame*>(window->GetFrame()); }

    int32_t hostFormat = 2;
    HeadlessWindows windows;
    UI::Canvas canvas {"Editor"};
    Platform::Window::Handle hostParent = 0;
    // Declared after the window system and the canvas it points to; members are destroyed in
    // reverse order, so it would still go first if TearDown had not reset it.
    std::unique_ptr<EditorWindow> window;
};

// Only the constructor has run here, without Open, so everything checked is what exists before any
// content is built.
TEST_F(EditorFixture, ConstructionBuildsTheFrameTheChildHostWindowAndTheirPlumbing)
{
    EditorWindow& w = Make();
    EXPECT_EQ(w.GetName(), String("Main Window"));
    UI::DSPFrame& frame = Frame();
    EXPECT_EQ(frame.GetFrameName(), String("MainPluginWindow Frame"));
    // Inclusive edges again: 0 to 1079 and 0 to 629 make a frame of 1080 x 630.
    EXPECT_EQ(frame.GetFrameRect(), (UI::Rect {0, 1079, 0, 629}));
    const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FFFFu,
                                0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(frame.GetColor(i), colours[i]) << i;
    EXPECT_EQ(frame.GetWindow(), &w);
    // The rate SetUp passed to Create, reaching the frame through the instance.
    EXPECT_EQ(frame.GetSampleRate(), 44100.0f);
    EXPECT_EQ(frame.GetDSPSet(), Instance().GetTransform()->GetDSPSet());

    UI::Native::HostWindow* host = w.GetHostWindow();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), String("Main Window HostWindow"));
    EXPECT_EQ(host->GetTitle(), String("Vesk2 HostWindow"));
    EXPECT_EQ(windows->GetParent(host->GetNativeWindow()), hostParent);
    EXPECT_EQ(host->GetFrame(), &frame);
    EXPECT_EQ(canvas.GetDefaultFrame(), &frame);
    // Painting stays off until Open: a window that painted now would show a frame without content.
    EXPECT_TRUE(w.IsPaintSuspended());
    EXPECT_FALSE(frame.IsPaintEnabled());

    ASSERT_NE(w.GetPulseTimer(), nullptr);
    EXPECT_EQ(w.GetPulseTimer()->GetName(), String("MainPluginWindow Pulse Overlay Timer"));
    EXPECT_EQ(w.GetPulseTimer()->GetFrame(), &frame);
    EXPECT_EQ(w.GetConsole()->GetName(), String("Console Command Manager"));
    EXPECT_EQ(TestAutomation::GetMainPluginWindow(), &w);

    const std::any dsp = canvas.ValueForKey(String("dsp"));
    // std::any_cast needs the exact stored type, so the value must have been stored as a
    // KeyValueCoding pointer; stored as a DSPSet pointer it would throw. The static_cast on the
    // other side converts to the same base, so that the two addresses can be compared.
    ASSERT_TRUE(dsp.has_value());
    EXPECT_EQ(std::any_cast<Controller::KeyValueCoding*>(dsp),
              static_cast<Controller::KeyValueCoding*>(Instance().GetTransform()->GetDSPSet()));

    // The constructor registered the window as the automation's main window; its destruction has
    // to withdraw that, or the automation would keep a dangling pointer.
    window.reset();
    EXPECT_EQ(TestAutomation::GetMainPluginWindow(), nullptr);
}

// With a holder the native host window belongs to the shared state rather than to one editor, so
// closing and reopening the editor keeps the same native window.
TEST_F(EditorFixture, ASharedNativeStateOutlivesItsWindowFramelessAndIsReused)
{
    auto holder = std::make_shared<UI::HostWindowHolder>();
    Make(hostParent, holder);
    UI::Native::HostWindow* host = window->GetHostWindow();
    const auto native = host->GetNativeWindow();
    window.reset();
    ASSERT_TRUE(holder->state);
    // Comparing and using host after the reset is valid only because the holder still owns the
    // object. Its frame died with the editor, so the host window must have let go of it.
    EXPECT_EQ(holder->state->hostWindow.get(), host);
    EXPECT_TRUE(windows->IsWindow(native));
    EXPECT_EQ(host->GetFrame(), nullptr);

    // The second editor adopts the held host window instead of creating one, and attaches its own
    // new frame to it.
    Make(hostParent, holder);
    EXPECT_EQ(window->GetHostWindow(), host);
    EXPECT_EQ(host->GetFrame(), &Frame());
    // The editor goes first and the test's holder second. The native window survived the loss of
    // the editor alone above; it must be gone once the holder is released too.
    window.reset();
    holder.reset();
    EXPECT_FALSE(windows->IsWindow(native));
}

TEST_F(EditorFixture, OpenBuildsContentPaintsAndTicks)
{
    EditorWindow& w = Make();
    using namespace Platform::Window;
    EXPECT_TRUE(w.HandleNativeMessage(WM_PAINT, 0, 0)); // suspended: nothing painted, still handled
    struct Case {
        uint32_t message;
        bool handled;
    };
    // The return value tells the caller whether the message was dealt with. WM_SIZE comes back
    // false, so it is left to whoever called.
    for (const Case& c : {Case {0x0014, true}, Case {WM_SETCURSOR, true}, Case {WM_SIZE, false}})
        EXPECT_EQ(w.HandleNativeMessage(c.message, 0, 0), c.handled) << c.message;

    std::vector<std::string> order;
    // The signal writes into the same log as the hooks, which places it in their order: the
    // content exists when listeners hear of the opening, and the first refresh follows them.
    w.OpenedSignal.connect([&] { w.log.push_back("opened"); });
    w.Open();
    // No queue is pumped between Open and this check, so all three steps happen inside the call.
    EXPECT_EQ(w.log, (std::vector<std::string> {"content", "opened", "refresh"}));
    EXPECT_FALSE(w.IsPaintSuspended());
    EXPECT_TRUE(Frame().IsPaintEnabled());
    EXPECT_TRUE(w.GetHostWindow()->HasTimer());
    EXPECT_TRUE(w.HandleNativeMessage(WM_PAINT, 0, 0));
}

// Elapsed time has to be taken as an unsigned 32-bit difference, which stays right across the
// wrap. After the idle at 0xFFFFFFF0, the clock at 0x10 gives 32 and no idle, and at 0x11 it gives
// 33 and an idle. The first tick idles at once, with no time passed since construction.
TEST_F(EditorFixture, IdleComesAtMostEvery33MillisecondsOnTheWrappingClock)
{
    EditorWindow& w = Make();
    struct Tick {
        uint32_t at;
        int idles;
    };
    // The last idle stays the reference; near the wrap a sum of last + 33 would overflow and idle
    // on every tick.
    for (const Tick& t : {Tick {1000, 1}, Tick {1010, 1}, Tick {1032, 1}, Tick {1033, 2}, Tick {1066, 3},
                          Tick {0xFFFFFFF0u, 4}, Tick {0xFFFFFFF5u, 4}, Tick {0x10u, 4}, Tick {0x11u, 5}}) {
        At(t.at);
        // The tick is called directly with the window as its argument, so the test needs neither
        // Open nor a running timer.
        UI::MainPluginWindow::HostWindowTick(&w);
        EXPECT_EQ(w.idles, t.idles) << t.at;
    }
}

TEST_F(EditorFixture, PostedEditorMessagesReachTheirHooksAndActivationCarriesItsByteInTheMessage)
{
    EditorWindow& w = Make();
    // Message 0 is only queued, so its "refresh" is missing from the log until PumpPending,
    // although it was posted before the audio hook ran.
    w.PostEditorMessage(0, 0);
    w.OnActiveChanged(true);
    EXPECT_EQ(w.log, (std::vector<std::string> {"audio on"})); // at once; the rest waits for the queue
    w.PostEditorMessage(7, 0);
    // By the time the queue is pumped the state is already inactive. The first activation message
    // must still report "active", so each message has to carry its own value instead of reading
    // the current state on delivery.
    w.OnActiveChanged(false);
    windows->PumpPending();
    EXPECT_EQ(w.log, (std::vector<std::string> {"audio on", "audio off", "refresh", "active", "posted 7", "inactive"}));

    // Still queued when the editor goes: nothing was allocated for it, nothing is delivered.
    w.OnActiveChanged(true);
    // There is nothing to compare after this; the test passes if pumping the queue does not call
    // into the destroyed window.
    window.reset();
    windows->PumpPending();
}

// The host's floating window holding the editor fades; a top-level nothing owns stays as it is.
TEST_F(EditorFixture, OpacityFadesTheOwnedTopLevelHoldingTheEditorWithTheVisibleFloor)
{
    // Makes a top-level window with the given owner. Ownership is what decides below whether the
    // opacity may change.
    const auto make = [&](Platform::Window::Handle owner) {
        Platform::Window::WindowDescription description;
        description.rect = {100, 1299, 50, 849};
        description.owner = owner;
        return windows->CreateWindow(description,
                                     [](Platform::Window::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
    };
    const Platform::Window::Handle floating = make(hostParent); // the host's main window owns it
    EditorWindow& w = Make(floating);
    struct Case {
        float percent;
        int result;
        int stored;
        int shown;
    };
    // Percent becomes a byte: 50 gives 127.5, stored as 128; 10 gives 25.5, stored as 26 but shown
    // as 51, the floor of a fifth. Setting 10 again returns 255 while the stored and shown values
    // stay. Negative and huge percents mean fully opaque; 1e30 does not fit an int, so it has to
    // be ruled out before a conversion.
    for (const Case& c :
         {Case {100, 255, 255, 255}, Case {50, 128, 128, 128}, Case {10, 51, 26, 51}, Case {10, 255, 26, 51},
          Case {-5, 255, 255, 255}, Case {-5, 255, 255, 255}, Case {1e30f, 255, 255, 255}}) {
        EXPECT_EQ(w.SetOpacity(c.percent), c.result) << c.percent;
        EXPECT_EQ(w.GetOpacity(), c.stored) << c.percent;
        EXPECT_EQ(windows->GetOpacity(floating), c.shown) << c.percent;
    }
    // The editor is a child of this floating window, so it goes before its parent is destroyed.
    window.reset();
    windows->DestroyWindow(floating);

    // A top-level of its own that nothing owns: untouched, also when it is ours.
    EditorWindow& own = Make(0);
    const auto native = static_cast<Platform::Window::Handle>(own.GetHostWindow()->GetNativeWindow());
    // The refusal shows in all three places: the call returns 255, the stored value stays 255 and
    // the native window keeps its opacity.
    EXPECT_EQ(own.SetOpacity(50), 255);
    EXPECT_EQ(own.GetOpacity(), 255);
    EXPECT_EQ(windows->GetOpacity(native), 255);
    // This Make destroys the editor above, so own and native must not be used from here on.
    // hostParent has no owner, so it is left opaque even though it holds the editor.
    EditorWindow& embedded = Make();
    EXPECT_EQ(embedded.SetOpacity(50), 255);
    EXPECT_EQ(windows->GetOpacity(hostParent), 255);
}

TEST_F(EditorFixture, ConsoleHasItsCommandsInOrderAndHandsOtherLinesOnWhole)
{
    EditorWindow& w = Make();
    const std::vector<std::string> expected {"help",          "crash2001",     "crash2002",        "cv",
                                             "dumpparams",    "parampanel",    "scramble",         "default",
                                             "comptodefault", "comptoseed",    "snapshot",         "hotdraw",
                                             "editpalette",   "perf",          "preset",           "enabledesign",
                                             "disabledesign", "preventdesign", "preventdesignoff", "designaid",
                                             "resourcedir",   "bug",           "scriptconsole"};
    std::vector<std::string> names;
    for (const String& n : w.GetConsole()->GetCommandNames())
        names.push_back(n.CStr());
    // The whole list is compared in order: adding, removing or moving a command has to be matched
    // in the list above.
    EXPECT_EQ(names, expected);
    // Dereferences the found command without a check, so it may only be asked for names that are
    // registered.
    const auto help = [&](const char* name) { return std::string(w.GetConsole()->Find(String(name))->help.CStr()); };
    EXPECT_EQ(help("crash2002"), "Abort the plugin.");
    EXPECT_EQ(help("default"), "Sets all parameters to their default values. Usage: default [session|config|all] "
                               "[random seed]");
    EXPECT_EQ(help("hotdraw"), "Allows us to see how often we're drawing so we can avoid extra drawing. Usage: "
                               "hotdraw [on|caps|cursor|off] OR hotdraw textonly [0|1]");
    EXPECT_EQ(help("perf"),
              "Sets state and accesses various options of the inline profiler. Options:\n"
              "perf status: Show inline profiler status.\n"
              "perf enablelogging: Enables performance logging. Requires reinstantiation.\n"
              "perf disablelogging: Disables performance logging. Requires reinstantiation.\n"
              "perf threshold n%: Sets dropout threshold to n%.\n"
              "perf enablealerts: Enables dropout alerts when CPU usage crosses the threshold.\n"
              "perf disablealerts: Disables dropout alerts.\n"
              "perf list: Shows a list of all registered profilers.\n"
              "perf clearlog: Reinitializes the state of the current performance log.\n"
              "perf copylog <profiler name or index>: Copies the performance log for a profiler to the clipboard.");
    // Only the first 14 characters, the length of "preset status:", are compared; the rest of this
    // help text is free to change.
    EXPECT_EQ(help("preset").substr(0, 14), "preset status:");

    std::vector<std::string> unmatched;
    w.UnmatchedCommandSignal.connect([&](const String& line) { unmatched.push_back(line.CStr()); });
    // An unmatched line is handed on untouched: with its arguments, and even when it is only
    // blanks. "Help" is among the unmatched because names are compared with their case, while the
    // registered command is "help".
    for (const char* line : {"frobnicate 1 2", "  ", "crash2001", "crash2002", "bug", "Help"})
        w.ExecuteConsoleCommand(String(line));
    // The crash commands and "bug" are there and do nothing: the test process lives on.
    EXPECT_EQ(unmatched, (std::vector<std::string> {"frobnicate 1 2", "  ", "Help"}));
}

TEST_F(EditorFixture, PluginInfoAnswersOnlyItsQuery)
{
    EditorWindow& w = Make();
    Reply reply;
    // A query that is not its own returns false and must leave the reply empty.
    EXPECT_FALSE(w.GetPluginInfo(String("Other"), nullptr, reply));
    EXPECT_TRUE(reply.entries.empty());
    hostAnswer = 1; // the host fails the seconds queries
    EXPECT_TRUE(w.GetPluginInfo(String("GetPluginInfo"), nullptr, reply));
    EXPECT_EQ(reply.entries["BuildNumber"], "363");
    EXPECT_EQ(reply.entries["VersionNumber"], "2010");
    EXPECT_EQ(reply.entries["ShortName"], "Vesk2");
    // Compared as a number, because the reply holds the text std::to_string made of it. With the
    // host failing the query, the seconds fall back to zero.
    EXPECT_EQ(std::stod(reply.entries["DSP seconds"]), 0.0);
    EXPECT_EQ(std::stod(reply.entries["UI seconds"]), 0.0);
    // One entry more than the five read above.
    EXPECT_EQ(reply.entries.size(), 6u);

    // The map starts with a stale "build" entry: the call must overwrite it and add three more,
    // giving four.
    std::map<String, String> info {{String("build"), String("old")}};
    w.GetBuildInfo(info);
    EXPECT_EQ(info[String("build")], String("363"));
    EXPECT_EQ(info[String("format")], String("VST"));
    EXPECT_EQ(info.size(), 4u);
}

TEST_F(EditorFixture, AutomationRequestsForThePluginReachItsInfoAndConsole)
{
    EditorWindow& w = Make();
    // Automation is switched on for the whole process, not for this editor, so the test switches
    // it off again at its end.
    AutomationTesting::SetActive(true);
    std::vector<std::string> unmatched;
    w.UnmatchedCommandSignal.connect([&](const String& line) { unmatched.push_back(line.CStr()); });
    const AutomationTesting::Response info = AutomationTesting::Call("getPluginInfo");
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.Get("CodeModDate"), "20130823");
    EXPECT_EQ(info.Get("BuildNumber"), "363");
    EXPECT_EQ(info.Get("ShortName"), "Vesk2");
    AutomationTesting::Request request;
    // "Handled" passes on the result of GetPluginInfo as text: "1" for the plug-in's own query,
    // "0" for another.
    request.strings["req"] = "GetPluginInfo";
    EXPECT_EQ(AutomationTesting::Call("pluginAutomationRequest", request).Get("Handled"), "1");
    request.strings["req"] = "Other";
    EXPECT_EQ(AutomationTesting::Call("pluginAutomationRequest", request).Get("Handled"), "0");
    // Replaces the whole map, so "req" from the previous calls is not sent along with the command.
    request.strings = {{"command", "frobnicate 1 2"}};
    // The response is not looked at; the proof that the line reached the console is the unmatched
    // signal it raises.
    AutomationTesting::Call("executeConsoleCommand", request);
    EXPECT_EQ(unmatched, std::vector<std::string> {"frobnicate 1 2"});
    AutomationTesting::SetActive(false);
}

struct FormatCase {
    int32_t format;
    // Whether the version text carries the " SA Hook" mark for this format.
    bool saHook;
};
class VersionDescription : public EditorFixture, public ::testing::WithParamInterface<FormatCase> {
protected:
    // Runs after the base's initialiser has set hostFormat to 2 and before SetUp hands it to
    // Create, which is the only moment the parameter can take effect.
    VersionDescription() { hostFormat = GetParam().format; }
};

TEST_P(VersionDescription, IsThreeCrlfLinesWithTheStandaloneMark)
{
    const std::string text = Make().GetVersionDescription().CStr();
    // Stops here on a shorter text, for which size() - 2 would wrap and substr would throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Each line feed needs its carriage return just before it; i > 0 keeps the look back
            // inside the string.
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
            ++lines;
        }
    }
    EXPECT_EQ(lines, 3u);
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    EXPECT_EQ(text.rfind("Vesk2 v", 0), 0u) << text;
    // Everything after the first line break, so it holds the second line and the third.
    const std::string second = text.substr(text.find("\r\n") + 2);
    EXPECT_EQ(second.find(" SA Hook") != std::string::npos, GetParam().saHook) << second;
    EXPECT_NE(second.find("test_vesk_plugin_plugin_MainPluginWindowTest"), std::string::npos) << second;
}

INSTANTIATE_TEST_SUITE_P(Formats, VersionDescription,
                         ::testing::Values(FormatCase {0, true}, FormatCase {2, false}, FormatCase {11, false}));

TEST_F(EditorFixture, FrameFindsControllersByElementOrKeyPathOfTheirKind)
{
    Make();
    UI::DSPFrame& frame = Frame();
    // The element and parameter are searched for rather than named, so the test does not depend on
    // a particular one: the first float parameter for which the frame gives a controller is taken.
    String element;
    String parameter;
    for (const auto& [name, e] : Instance().GetTransform()->GetDSPSet()->GetElements()) {
        for (const auto& [param, handle] : e->GetParamMap()) {
            if (std::holds_alternative<float>(e->GetParamValue(1, param)) &&
                frame.GetFloatController(name, param) != nullptr) {
                element = name;
                parameter = param;
                break;
            }
        }
        // The break above leaves only the parameter loop; this one ends the search over the
        // elements.
        if (!element.IsEmpty())
            break;
    }
    ASSERT_FALSE(element.IsEmpty());
    // Kept to show that asking for an unknown element does not create one as a side effect.
    const size_t elements = Instance().GetTransform()->GetDSPSet()->GetElements().size();
    EXPECT_EQ(frame.GetFloatController(String("No Such Element"), parameter), nullptr);
    EXPECT_EQ(frame.GetBoolController(String("No Such Element"), parameter), nullptr);
    EXPECT_EQ(Instance().GetTransform()->GetDSPSet()->GetElements().size(), elements);

    // "dsp" is the key under which the canvas publishes the DSP set, so the path walks from there
    // to the element and then to its parameter.
    const String path = String("dsp.") + element + "." + parameter;
    // The one-argument lookups take a key path and are called through the base type; the
    // two-argument ones above take element and parameter.
    Controller::ControllerSet& set = frame;
    Controller::FloatParam* byPath = set.GetFloatController(path);
    EXPECT_NE(byPath, nullptr) << path.CStr();
    // The path is valid but leads to a float parameter, so the lookups for other kinds return null
    // instead of a controller of the wrong type.
    EXPECT_EQ(set.GetBoolController(path), nullptr);
    EXPECT_EQ(set.GetEnumController(path), nullptr);
    EXPECT_EQ(set.GetFloatController(String("dsp.No Such Element.x")), nullptr);
}

// The hidden gesture: a double-click in the top-left 20 x 20 pixels with Ctrl, Shift and Alt.
TEST_F(EditorFixture, CornerGestureWithAllModifiersOpensTheCommandLine)
{
    if (!ConsoleCommand::HasDeveloperTools())
        GTEST_SKIP() << "the developer tools are left out of this build";
    EditorWindow& w = Make();
    std::vector<std::string> unmatched;
    w.UnmatchedCommandSignal.connect([&](const String& line) { unmatched.push_back(line.CStr()); });
    constexpr unsigned kCtrlShift = 8 | 16;
    struct Case {
        int kind;
        UI::Point point;
        unsigned modifiers;
        bool alt;
        bool opens;
    };
    int typed = 0;
    // Coordinates 0 to 19 count as the corner, so 20 in either direction is already outside. Each
    // of the three modifiers is left out once, and kinds 0 and 3 fail even with all of them held
    // and the point inside.
    for (const Case& c : {Case {2, {19, 19}, kCtrlShift, true, true}, Case {5, {0, 0}, kCtrlShift, true, true},
                          Case {2, {20, 5}, kCtrlShift, true, false}, Case {2, {5, 20}, kCtrlShift, true, false},
                          Case {2, {19, 19}, kCtrlShift, false, false}, Case {2, {19, 19}, 8, true, false},
                          Case {2, {19, 19}, 16, true, false}, Case {0, {5, 5}, kCtrlShift, true, false},
                          Case {3, {5, 5}, kCtrlShift, true, false}}) {
        // Alt is given twice, as the window system's key state here and as a flag of the event
        // below, so the two agree whichever is read.
        windows->SetKeyState(Platform::Window::VK_MENU, c.alt, false);
        if (c.opens) {
            // The user lets go of Alt before typing: held, it would make every key a system key.
            windows->Script({DeviceEvent::KeyUp(Platform::Window::VK_MENU)});
            // The keys are queued before the gesture because the command line takes its input
            // within the PreviewMouseEvent call, which returns after the line is entered. The
            // running digit makes the lines differ: "zz 0", then "zz 1".
            const std::u16string line = u"zz " + std::u16string(1, char16_t(u'0' + typed++));
            for (const char16_t ch : line) {
                // Turns the character into a key code: blank has its own, a letter uses its
                // capital ('z' is sent as 'Z'), a digit its own character code.
                const uint32_t key = ch == u' ' ? Platform::Window::VK_SPACE : ch >= u'a' ? 'A' + (ch - u'a') : ch;
                windows->Script({DeviceEvent::KeyDown(key, std::u16string(1, ch))});
                windows->Script({DeviceEvent::KeyUp(key)});
            }
            windows->Script({DeviceEvent::KeyDown(Platform::Window::VK_RETURN, u"\r")});
            windows->Script({DeviceEvent::KeyUp(Platform::Window::VK_RETURN)});
        }
        const size_t before = unmatched.size();
        const unsigned held = c.modifiers | (c.alt ? UI::MouseFlag::kAlt : 0u);
        const UI::MouseEvent event(static_cast<UI::MouseEventKind>(c.kind), c.point,
                                   UI::MouseModifiers::FromBits(held));
        EXPECT_EQ(Frame().PreviewMouseEvent(event), c.opens) << c.kind << " " << c.point.x << "," << c.point.y;
        // No command is called "zz", so an entered line shows up as exactly one more unmatched
        // line; a refused gesture adds none.
        EXPECT_EQ(unmatched.size(), before + (c.opens ? 1 : 0));
        // Keys left over would be typed into the next case's command line.
        EXPECT_TRUE(windows->ScriptDone());
    }
    // The last case leaves Alt down, so it is released here.
    windows->SetKeyState(Platform::Window::VK_MENU, false, false);
    EXPECT_EQ(unmatched, (std::vector<std::string> {"zz 0", "zz 1"}));
}

} // namespace
