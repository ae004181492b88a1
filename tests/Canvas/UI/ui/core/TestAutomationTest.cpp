/*
 * Drives the test-automation bridge from both ends: the program's side through Start, Tick and the
 * record functions, the server's side by calling the handlers the bridge registered. A fixture
 * library plays the server and keeps a control record of starts, ports, handlers and reports,
 * which the tests set before a start and read afterwards. Bridge turns the switch on, loads that
 * library and collects message boxes; Running adds an application, whose construction starts the
 * bridge, with a frame and a few widgets. The bridge has to be detached before the library is
 * closed and before another start is tried with new settings.
 */
#include "ui/core/TestAutomation.h"

#include "AutomationFixture.h"
#include "Canvas/UI/support/AutomationRecorder.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/composite/FileExplorerView.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Knob.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ServerHolder.h"
#include "ui/platform/Application.h"
#include "ui/platform/ApplicationMainWindow.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using AutomationTesting::Request;
using AutomationTesting::Response;
using TestAutomation::ServerHolder;
using UI::Native::MessageBoxRequest;
using UI::Native::PlatformSupportFactory;

// Compared as a whole with the registered names, so a handler that is added, dropped or moved
// fails the test.
const std::vector<std::string> kHandlerOrder = {"appAutomationRequest",    "windowAutomationRequest",
                                                "pluginAutomationRequest", "dualListBoxEnsureVis",
                                                "executeConsoleCommand",   "fileExplorerViewEnsureVis",
                                                "getWidgetInfo",           "getMenuBarInfo",
                                                "getPluginInfo",           "getMetaDataTags"};

// The stand-in library is kept loaded by the test so that its control record can be read
// and set around each start; the bridge loads the same module from the program's folder.
struct Bridge : ::testing::Test {
    void SetUp() override
    {
        // The skip belongs here and not in the constructor, because it only returns from the
        // function it stands in. Constructors and destructors still run for a skipped case, so
        // they have to cope with a bridge that is compiled out.
        if (!TestAutomation::CompiledIn())
            GTEST_SKIP() << "the test-automation bridge is compiled out of release-type builds";
    }
    Bridge()
    {
        // Set in the base class so that it is already on when Running constructs its application.
        setenv(TestAutomation::kSwitch, "1", 1);
        module = dlopen(KV_AUTOMATION_FIXTURE, RTLD_NOW);
        EXPECT_NE(module, nullptr) << dlerror();
        auto get = reinterpret_cast<AutomationFixtureControlFunction>(dlsym(module, "AutomationFixture_Control"));
        // Points into the module, so it is valid only until the dlclose in the destructor.
        control = get();
        *control = AutomationFixtureControl();
        // Takes the place of real message boxes and keeps each one as "caption: text". It captures
        // this, so the destructor has to remove it.
        PlatformSupportFactory::Instance().SetMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(std::string(String::FromWide(request.caption.c_str()).CStr()) + ": " +
                            String::FromWide(request.text.c_str()).CStr());
            return true;
        });
    }
    ~Bridge() override
    {
        // Detached first, while the library is still loaded and the presenter still set. In a
        // Running case the application, frame and widgets are already gone here, since the derived
        // part is destroyed before the base.
        TestAutomation::Detach();
        PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        unsetenv(TestAutomation::kSwitch);
        dlclose(module);
    }
    std::vector<std::string> HandlerNames() const
    {
        std::vector<std::string> names;
        for (const auto& handler : control->handlers)
            names.push_back(handler.first);
        return names;
    }
    // Plays the server: looks up a handler by name and returns what it filled in. An unknown name
    // gives an empty Response and no failure, so an empty error list alone does not prove that a
    // handler ran.
    Response Call(const std::string& name, Request request = {}) const
    {
        Response response;
        for (const auto& [registered, handler] : control->handlers)
            if (registered == name)
                handler(request, nullptr, response);
        return response;
    }

    void* module = nullptr;
    AutomationFixtureControl* control = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(Bridge, StartsOnTheFirstFreePortOrStaysOff)
{
    struct Case {
        const char* what;
        unsigned version;
        bool createNothing;
        // The fixture server accepts this port and those above it. With 54323 the first two tries
        // fail and the third succeeds; 0 accepts the first try; 60000 lies above all five ports
        // tried, so each one fails.
        int firstFreePort;
        bool active;
        // The ports expected to be tried, in order. It is empty where the start ends before a
        // server is asked to listen.
        std::vector<int> ports;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"two busy ports", 4, false, 54323, true, {54321, 54322, 54323}, {}},
        {"a newer library", 9, false, 0, true, {54321}, {}},
        {"too old",
         3,
         false,
         0,
         false,
         {},
         {"ZeDizaZivurezaro Error: Unsupported ZeDizaZivurezaro DLL version: 3.  Requires 4 or higher\n"}},
        {"no server made", 4, true, 0, false, {}, {}},
        // Listening nowhere, the server answers nobody: it goes, with its library.
        {"every port busy",
         4,
         false,
         60000,
         false,
         {54321, 54322, 54323, 54324, 54325},
         {"ZeDizaZivurezaro Message: Failed to start server!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *control = AutomationFixtureControl();
        // The control record and the boxes are cleared together, so each case sees only what its
        // own start caused.
        boxes.clear();
        control->version = c.version;
        control->createNothing = c.createNothing;
        control->firstFreePort = c.firstFreePort;
        EXPECT_EQ(TestAutomation::Start("PLG:Vesk2"), c.active);
        EXPECT_EQ(TestAutomation::IsActive(), c.active);
        std::vector<int> ports;
        for (const auto& [identifier, port] : control->starts) {
            EXPECT_EQ(identifier, "PLG:Vesk2");
            ports.push_back(port);
        }
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(boxes, c.boxes);
        // Holds for the failed starts too: when every port was busy, no handler may remain
        // registered.
        EXPECT_EQ(HandlerNames(), c.active ? kHandlerOrder : std::vector<std::string> {});
        ServerHolder& holder = ServerHolder::Instance();
        EXPECT_EQ(holder.server != nullptr, c.active);
        EXPECT_EQ(holder.library != nullptr, c.active);
        // A running server is created but not yet deleted, so the counts differ by one. After a
        // failed start every server made must be gone; where none was made, 0 equals 0.
        EXPECT_EQ(control->deleted, control->created - (c.active ? 1 : 0));
        // A later start (the next editor) keeps the running server.
        if (c.active) {
            // The answer is true again, but the count of created servers below shows that no
            // second one was made.
            EXPECT_TRUE(TestAutomation::Start("PLG:Vesk2"));
            EXPECT_EQ(control->created, 1);
        }
        // Needed in each round: with a server still running, the next Start would keep it and
        // never see the new settings.
        TestAutomation::Detach();
    }
}

TEST_F(Bridge, OnlyWhenSwitchedOn)
{
    // A set variable is not enough: even "yes" leaves the bridge off, while the fixture's "1"
    // turns it on.
    for (const char* value : {"", "0", "yes"}) {
        setenv(TestAutomation::kSwitch, value, 1);
        EXPECT_FALSE(TestAutomation::Start("APP:Vesk2")) << value;
    }
    unsetenv(TestAutomation::kSwitch);
    EXPECT_FALSE(TestAutomation::Start("APP:Vesk2"));
    // Not only is there no server, the holder never took the library either.
    EXPECT_EQ(ServerHolder::Instance().library, nullptr);
    EXPECT_EQ(control->created, 0);
    // Inactive, every hook returns at once.
    TestAutomation::Log("PresetLoaded", "Pad", 0);
    TestAutomation::RecordDialog("Caption", "Text");
    TestAutomation::Tick();
    EXPECT_TRUE(control->records.empty());
    EXPECT_EQ(control->ticks, 0);
}

// The frame, its screen origin and the native focus are all tied to this one handle, so they have
// to use the same value.
constexpr UI::Native::NativeWindow kNative = 9;

// A frame whose client area starts at screen (100, 200), with one window at (0, 0)-(49, 49)
// that takes left presses and the key 'A', and the application's main window.
struct Running : Bridge, TestHive::Private {
    struct Target : UI::Window {
        using Window::Window;
        bool OnMouseDown(const UI::MouseEvent&) override { return true; }
        bool OnKeyDown(int key, unsigned, int) override { return key == 'A'; }
    };
    // Keeps what reaches the main window.
    struct Main : UI::ApplicationMainWindow {
        using ApplicationMainWindow::ApplicationMainWindow;
        // Notes the command with the widget's name, or "-" where no widget was given. Returning
        // true claims the command, which the caller sees as "Handled" 1.
        bool HandleCustomAutomationCommand(const String& command, UI::Window* widget,
                                           TestAutomation::AutomationResponse&) override
        {
            seen.push_back(std::string(command.CStr()) + " " + (widget ? widget->GetName().CStr() : "-"));
            return true;
        }
        void RunConsoleCommand(const String& line) override { seen.push_back(std::string("console ") + line.CStr()); }
        std::vector<std::string> seen;
    };
    Running()
    {
        // Without the bridge nothing has been started, so the checks below would fail before SetUp
        // could skip the case.
        if (!TestAutomation::CompiledIn())
            return; // SetUp skips the case
        // The application object started the bridge.
        EXPECT_TRUE(TestAutomation::IsActive());
        // The application names itself with the prefix APP, and the first port is free by default.
        EXPECT_EQ(control->starts, (std::vector<std::pair<std::string, int>> {{"APP:Vesk2", 54321}}));
        PlatformSupportFactory::Instance().SetClientScreenOrigin(kNative, {100, 200});
        main->SetBounds(0, 0, 500, 500);
        target->SetBounds(0, 0, 50, 50);
        label->SetBounds(60, 0, 40, 20);
        // A widget is answered as focused when its native window and the frame's own focus both
        // point at it, so both are set.
        PlatformSupportFactory::Instance().SetFocus(kNative);
        frame.SetFocusWindow(target);
        // Drops what the set-up itself reported, so that the tests can compare the records as a
        // whole.
        control->records.clear();
    }
    // Runs before the members are destroyed, so the frame is still there while the widgets go. The
    // target and the label sit below main and get no delete of their own.
    ~Running() override { delete main; }

    std::shared_ptr<Util::ConfigFile> settings = std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Test"));
    // The members are built in the order written: the application needs the settings, the frame
    // needs the canvas and the surface, and the widgets need the frame.
    Application application {settings, "Vesk2"};
    UI::Canvas canvas {"Vesk2"};
    UI::MemoryDrawContext surface {"Test"};
    // The bounds are inclusive: 0 to 499 is the 500 by 500 area given to main.
    UI::Frame frame {&canvas, kNative, &surface, {}, {0, 499, 0, 499}};
    Main* main = new Main(&frame, "Main");
    Target* target = new Target(&frame, main, "Target");
    UI::Text* label = new UI::Text(&frame, target, "Label", "Level", std::nullopt, 0, std::nullopt, std::nullopt,
                                   std::nullopt, false);
};

TEST_F(Running, HandledInputIsReportedInScreenCoordinates)
{
    // Client (10, 20) plus the origin (100, 200) gives (110, 220) in the record; the 1 at its end
    // is the modifier bits.
    EXPECT_TRUE(frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::LeftDown, {10, 20}, UI::MouseModifiers::FromBits(1))));
    EXPECT_FALSE(frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::RightDown, {10, 20}))); // a right press nobody takes
    // Reported because the target takes it, with the key as a number: 'A' is 65. The 'B' after it
    // is taken by nobody and leaves no record.
    EXPECT_TRUE(frame.DispatchKeyEvent(0, 'A', 'a', 0, false));
    EXPECT_FALSE(frame.DispatchKeyEvent(0, 'B', 'b', 0, false));
    EXPECT_EQ(control->records,
              (std::vector<std::string> {"Log MouseEvent LeftDown(110,220) 1", "Log KeyboardEvent KeyPress 65"}));

    control->records.clear();
    // Kind 0 came out above as a press; 1 is a release.
    TestAutomation::RecordKey(1, 'A', true);
    TestAutomation::RecordKey(2, 'A', true); // other kinds are not reported
    // The wheel is moved to the screen like a press: (1, 2) becomes (101, 202).
    TestAutomation::RecordMouse(UI::MouseEvent(UI::MouseEventKind::Wheel, {1, 2}), true, &frame);
    // Taken or not, a cursor update leaves no record.
    TestAutomation::RecordMouse(UI::MouseEvent(UI::MouseEventKind::CursorUpdate, {1, 2}), true, &frame);
    // Without a frame there is no origin to add, and the record says (0,0) instead of the client
    // point (1, 2).
    TestAutomation::RecordMouse(UI::MouseEvent(UI::MouseEventKind::Move, {1, 2}), true, nullptr);
    EXPECT_EQ(control->records,
              (std::vector<std::string> {"Log KeyboardEvent KeyRelease 65", "Log MouseEvent Wheel(101,202) 0",
                                         "Log MouseEvent Move(0,0) 0"}));
}

TEST_F(Running, ReportsReachTheServer)
{
    TestAutomation::RecordWindowEvent("Show", "Vesk 2", "Main Window HostWindow");
    // One box gives two records, the dialog itself and its dismissal. The empty text leaves the
    // two spaces after "Error".
    UI::Native::ShowMessageBox(0, "Error", "", false, 1);
    TestAutomation::Tick();
    EXPECT_EQ(control->records, (std::vector<std::string> {"Window Vesk 2 Main Window HostWindow Show",
                                                           "Dialog Error  Buttons", "Log DLOG Dismissed Error 0"}));
    EXPECT_EQ(control->ticks, 1);
}

TEST_F(Running, WidgetsAreFoundByTheirPath)
{
    Request request;
    // The path is written from the outermost window inwards; the hierarchy in the answer runs the
    // other way and ends with the frame's name in brackets.
    request.strings["widget"] = "Main|Target";
    const Response found = Call("getWidgetInfo", request);
    EXPECT_TRUE(found.errors.empty());
    EXPECT_EQ(found.Get("hierarchy"), "Target|Main[" + std::string(frame.GetName().CStr()) + "]");
    EXPECT_EQ(found.Get("x"), "100");
    EXPECT_EQ(found.Get("y"), "200");
    EXPECT_EQ(found.Get("width"), "50");
    EXPECT_EQ(found.Get("focus"), "1");
    // The test's own subclass is unknown to the bridge, so the target is answered as a plain
    // window.
    EXPECT_EQ(found.Get("classname"), typeid(UI::Window*).name());
    // The label lies inside the target, yet the path leaves that step out: a name is looked for at
    // any depth below the one before it. Its x is 100 + 60.
    request.strings["widget"] = "Main|Label";
    const Response label = Call("getWidgetInfo", request);
    EXPECT_EQ(label.Get("hierarchy"), "Label|Target|Main[" + std::string(frame.GetName().CStr()) + "]");
    EXPECT_EQ(label.Get("x"), "160");
    EXPECT_EQ(label.Get("focus"), "0");
    EXPECT_EQ(label.Get("classname"), typeid(UI::Text*).name());
    EXPECT_EQ(label.Get("text"), "Level");

    // A path has to begin with the main window's name, and each further name has to lie below the
    // one before, so the target is not found inside itself.
    for (const char* path : {"Target", "Main|Nothing", "Main|Target|Target", "", "Other|Target"}) {
        request.strings["widget"] = path;
        EXPECT_EQ(Call("getWidgetInfo", request).errors, std::vector<std::string> {"Widget not found"}) << path;
    }
    request.strings.erase("widget");
    EXPECT_EQ(Call("windowAutomationRequest", request).errors, std::vector<std::string> {"Widget not found"});

    request.strings = {{"widget", "Main|Target"}, {"request", "GetScreenPos"}};
    const Response position = Call("windowAutomationRequest", request);
    EXPECT_EQ(position.Get("x"), "100");
    EXPECT_EQ(position.Get("y"), "200");
    // The target exists but is neither a list nor a file view, so the error is about the control
    // and not about the path.
    request.strings["item"] = "Kick.wav";
    EXPECT_EQ(Call("fileExplorerViewEnsureVis", request).errors,
              std::vector<std::string> {"fileExplorerViewEnsureVis could not find the right control"});
}

TEST_F(Running, AComboBoxAnswersEveryEntryAndItsSelection)
{
    // The null parameter leaves the box unbound, so its selection comes from Select alone.
    auto* combo = new UI::ComboBox(&frame, main, "Mode", "Mode", static_cast<Controller::EnumParam*>(nullptr));
    combo->SetItemLabels({"Off", "Slow", "Fast"});
    Request request;
    request.strings["widget"] = "Main|Mode";
    const Response none = Call("getWidgetInfo", request);
    EXPECT_EQ(none.Get("classname"), typeid(UI::ComboBox*).name());
    EXPECT_EQ(none.All("item"), (std::vector<std::string> {"Off", "Slow", "Fast"}));
    // With nothing selected the answer is this fixed text, not an empty string or a missing value.
    EXPECT_EQ(none.Get("selectedItem"), "<no item selected>");
    EXPECT_EQ(none.Get("labelSpacing"), "3");
    combo->Select(2u);
    EXPECT_EQ(Call("getWidgetInfo", request).Get("selectedItem"), "Fast");
}

TEST_F(Running, AFileIsScrolledIntoViewAndItsRowCentreAnswered)
{
    namespace fs = std::filesystem;
    // The process id keeps runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::path(std::getenv("VESK_TEST_TMP") ? std::getenv("VESK_TEST_TMP") : "/tmp") /
                            ("ensure-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int i = 1; i <= 30; ++i)
        std::ofstream(folder / ("Take " + std::to_string(i) + ".wav")) << "x";
    auto* view = new UI::FileExplorerView(&frame, main, "Files", 0, String(), 0, {}, false);
    // Five rows high for 30 files, so "Take 25.wav" is out of sight until the view scrolls.
    view->SetBounds(100, 100, 200, 5 * view->rowHeight);
    view->GetModel().SetFilters({});
    view->SetRootFolder(String(folder.string().c_str()));
    Request request;
    request.strings = {{"widget", "Main|Files"}, {"item", "Take 25.wav"}};
    const Response shown = Call("fileExplorerViewEnsureVis", request);
    EXPECT_TRUE(shown.errors.empty());
    // The request gives the bare file name, but the view is asked for the full path below its root
    // folder.
    const auto row = view->FindRow(String((folder / "Take 25.wav").string().c_str()));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, 24u); // natural order: Take 1 ... Take 30
    EXPECT_GT(view->GetFirstVisibleRow(), 0u);
    EXPECT_EQ(shown.Get("x"), "300"); // 100 + 100 + 200 / 2
    // 300 is the origin 200 plus the view's 100. To it come the rows above this one in the visible
    // part and half a row: with rows of 20 and the first visible row 20, row 24 gives 300 + 80 +
    // 10 = 390.
    EXPECT_EQ(shown.Get("y"),
              std::to_string(300 + view->rowHeight * int(*row - view->GetFirstVisibleRow()) + view->rowHeight / 2));
    const Response info = Call("getWidgetInfo", request);
    EXPECT_EQ(info.Get("classname"), typeid(UI::FileExplorerView*).name());
    // Scrolling to the file has also selected it, and the selection is answered as a full path.
    EXPECT_EQ(info.Get("selectedItem"), (folder / "Take 25.wav").string());

    request.strings["item"] = "Take 99.wav";
    EXPECT_EQ(Call("fileExplorerViewEnsureVis", request).errors,
              std::vector<std::string> {"The selection '" + (folder / "Take 99.wav").string() + "' was not found"});
    fs::remove_all(folder);
}

TEST_F(Running, EveryListRowOfTheLabelIsSelectedAndTheLastOneAnswered)
{
    auto* list = new UI::ListBox(&frame, main, "Kit");
    list->SetBounds(0, 300, 150, 100);
    // The label "Kick" stands in rows 0 and 2, so one request matches twice.
    for (const char* label : {"Kick", "Snare", "Kick"})
        list->InsertItem(label);
    Request request;
    request.strings = {{"widget", "Main|Kit"}, {"item", "Kick"}};
    const Response shown = Call("fileExplorerViewEnsureVis", request);
    EXPECT_TRUE(shown.errors.empty());
    EXPECT_TRUE(list->IsItemSelected(0));
    EXPECT_FALSE(list->IsItemSelected(1));
    EXPECT_TRUE(list->IsItemSelected(2));
    const UI::Point last = list->GetItem(2)->GetAbsolutePosition();
    // One y for each matching row, in row order: the screen origin 200, the row's top and 2 more,
    // a point just inside the row.
    EXPECT_EQ(shown.All("y"),
              (std::vector<std::string> {std::to_string(200 + list->GetItem(0)->GetAbsolutePosition().y + 2),
                                         std::to_string(200 + last.y + 2)}));
    // Across, the point is the middle of the row, not a fixed distance from its edge.
    EXPECT_EQ(shown.All("x").back(), std::to_string(100 + last.x + list->GetItem(2)->Width() / 2));
    request.strings["item"] = "Hat";
    EXPECT_EQ(Call("fileExplorerViewEnsureVis", request).errors,
              std::vector<std::string> {"ListBox could not find ListItem 'Hat'"});
}

// A list far down a scrolled panel, its row far down the list: both scroll to it, and the point
// answered is where the row now shows.
TEST_F(Running, AListRowDownAScrolledPanelIsScrolledIntoViewAndAnswered)
{
    auto* panel = new UI::ScrollView(&frame, main, "Panel", UI::ScrollView::kFree, UI::ScrollView::kNever,
                                     UI::ScrollView::kAsNeeded, nullptr, nullptr, std::nullopt);
    panel->SetBounds(0, 100, 200, 100);
    panel->SetContentSize({200, 1000});
    auto* list = new UI::ListBox(&frame, panel, "Kit");
    list->SetBounds(0, 0, 150, 100);
    // Puts the list at y 600 in a content 1000 high, of which the panel shows 100.
    panel->InsertChild(0, list, {0, 600}, true);
    for (int i = 0; i < 40; ++i)
        list->InsertItem(String("Pad %1").ArgInt(i));
    // Makes sure that the scrolling seen later comes from the request and not from adding the
    // rows.
    ASSERT_EQ(panel->GetScrollPosition().y, 0);
    Request request;
    request.strings = {{"widget", "Main|Kit"}, {"item", "Pad 33"}};
    const Response shown = Call("fileExplorerViewEnsureVis", request);
    EXPECT_TRUE(shown.errors.empty());
    EXPECT_TRUE(list->IsItemSelected(33));
    EXPECT_EQ(panel->GetScrollPosition().y, 600) << "the list, as high as the panel, fills it";
    const UI::ScrollView& rows = *list->GetScrollView();
    const int row = list->GetItem(33)->Height();
    // Row 33 covers 33 * row up to 34 * row. The visible part has to start no later than the first
    // and end no earlier than the second, wherever exactly the list stops.
    EXPECT_LE(rows.GetScrollPosition().y, 33 * row);
    EXPECT_GE(rows.GetScrollPosition().y + rows.Height(), 34 * row) << "the row, whole in its list";
    // Read after the request, so it already includes both scroll positions.
    const UI::Point at = list->GetItem(33)->GetAbsolutePosition();
    EXPECT_EQ(shown.Get("y"), std::to_string(200 + at.y + 2));
}

TEST_F(Running, AKnobAnswersItsValueAndTheRangeItUses)
{
    // A local, which ends with this test body and so before main is deleted, while the knob would
    // live on as main's child.
    Controller::FloatParamMemory gain(0.25f, -1.0f, 2.0f, "Gain");
    auto* knob = new UI::Knob(&frame, main, "Gain", "Gain", &gain, 2);
    Request request;
    request.strings["widget"] = "Main|Gain";
    Response info = Call("getWidgetInfo", request);
    EXPECT_EQ(info.Get("classname"), typeid(UI::Knob*).name());
    // Compared as numbers, so the number of digits in the answer does not matter.
    EXPECT_EQ(std::stof(info.Get("value")), 0.25f);
    EXPECT_EQ(std::stof(info.Get("min")), -1.0f);
    EXPECT_EQ(std::stof(info.Get("max")), 2.0f);
    // A range set on the knob itself takes the place of the parameter's -1 to 2 in the answer.
    knob->customValueRange = value_range<float> {0.0f, 1.0f};
    info = Call("getWidgetInfo", request);
    EXPECT_EQ(std::stof(info.Get("min")), 0.0f);
    EXPECT_EQ(std::stof(info.Get("max")), 1.0f);
    delete knob; // before the parameter it is bound to
}

TEST_F(Running, CommandsForAWidgetGoThroughTheMainWindow)
{
    new UI::SimplePushButton(&frame, target, "Play", "Play", 0, String(), false); // the target owns it
    Request request;
    request.strings = {{"widget", "Main|Play"}};
    // Besides the answer, this sends "GetInfo" for the widget to the main window, which is the
    // first entry checked below.
    const Response info = Call("getWidgetInfo", request);
    // The simple button is answered under the name of its base class.
    EXPECT_EQ(info.Get("classname"), typeid(UI::PushButton*).name());
    EXPECT_EQ(info.Get("isPressed"), "0");
    request.strings = {{"widget", "Main|Target"}, {"item", "Pad 2"}};
    // The side becomes one letter in the command: true gives "L", false gives "R".
    request.bools["leftSide"] = true;
    Call("dualListBoxEnsureVis", request);
    request.bools["leftSide"] = false;
    Call("dualListBoxEnsureVis", request);
    // A console line needs no widget, so the map is replaced and holds none.
    request.strings = {{"command", "reload skin"}};
    Call("executeConsoleCommand", request);
    EXPECT_EQ(main->seen, (std::vector<std::string> {"GetInfo Play", "EnsureVisible:L:Pad 2 Target",
                                                     "EnsureVisible:R:Pad 2 Target", "console reload skin"}));
}

TEST_F(Running, TheSettingsCommandsUseTheApplicationsStore)
{
    Request request;
    request.strings["req"] = "GetConfigFileProperty|Missing\\Value";
    // A value that was never set is answered as empty and still counts as handled.
    Response missing = Call("appAutomationRequest", request);
    EXPECT_EQ(missing.values, (std::vector<std::pair<std::string, std::string>> {{"value", ""}, {"Handled", "1"}}));

    // The parts are split at the bar: command, key, value.
    request.strings["req"] = "SetConfigFileProperty|Audio\\Device|Dummy";
    EXPECT_EQ(Call("appAutomationRequest", request).Get("Handled"), "1");
    EXPECT_EQ(settings->GetString("Audio\\Device", ""), "Dummy");
    request.strings["req"] = "GetConfigFileProperty|Audio\\Device";
    EXPECT_EQ(Call("appAutomationRequest", request).Get("value"), "Dummy");

    // A set without a value, a get without a key and an empty request are refused. None of them is
    // passed on to the main window, as the list checked below shows.
    for (const char* unhandled : {"SetConfigFileProperty|Audio\\Device", "GetConfigFileProperty", ""}) {
        request.strings["req"] = unhandled;
        EXPECT_EQ(Call("appAutomationRequest", request).Get("Handled"), "0") << unhandled;
    }
    // Anything else is the window's own.
    request.strings["req"] = "Other|x";
    EXPECT_EQ(Call("appAutomationRequest", request).Get("Handled"), "1");
    EXPECT_EQ(main->seen, std::vector<std::string> {"Other|x -"});
    // An application is running here and no plug-in window, so the plug-in request fails before
    // its text matters.
    EXPECT_EQ(Call("pluginAutomationRequest", request).errors,
              std::vector<std::string> {"No MainPluginWindow has been registered"});
    const Response info = Call("getPluginInfo");
    EXPECT_EQ(info.Get("CodeModDate"), "20130823");
    EXPECT_EQ(info.Get("CodeBranch"), "qb3");
    EXPECT_EQ(Call("getMetaDataTags").Get("tags"), "none");
}

// Uses Bridge and not Running, because here no canvas and no main window may exist at first. The
// canvas is checked before the window, so each handler's error changes once a canvas is there.
TEST_F(Bridge, RequestsNeedACanvasAndAMainWindow)
{
    ASSERT_TRUE(TestAutomation::Start("PLG:Vesk2"));
    for (const std::string& name : kHandlerOrder)
        EXPECT_EQ(Call(name).errors, std::vector<std::string> {"m_pCanvas is NULL"}) << name;
    // Constructing the canvas is enough for the handlers to find it; nothing hands it to them.
    UI::Canvas canvas {"Vesk2"};
    for (const std::string& name : kHandlerOrder)
        EXPECT_EQ(Call(name).errors, std::vector<std::string> {"m_pAppMainWin is NULL"}) << name;
}

} // namespace
