/*
 * Exercises the accessibility tree of a UI frame through the calls a screen reader would make:
 * names, roles, values, states, focus, hit tests and default actions. The fixture puts a frame on
 * a headless native window and keeps the tree's root. A test adds widgets under the panel, syncs
 * the tree so that they get servers, and then queries either a widget's own server or the root
 * with the widget's child id. Changes flow back the other way, as events recorded on the root and
 * as sync messages posted to the native window. The combo box fixture builds on the first one and
 * adds a list popup that lives in a frame of its own.
 */
#include "ui/core/AccessibilityServer.h"

#include "Canvas/UI/support/FileTree.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/composite/Edit.h"
#include "ui/composite/FileExplorerView.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/RegisteredMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace N = UI::Native;
using N::Variant;

N::PlatformSupportFactory& Platform()
{
    return N::PlatformSupportFactory::Instance();
}

// Copies into a std::string so that the expectations compare by content against literals and print
// readable failures.
std::string Text(const String& s)
{
    return s.CStr();
}

UI::Text* MakeText(UI::Frame* frame, UI::Window* parent, const char* name)
{
    return new UI::Text(frame, parent, name, String("note"), std::nullopt, UI::Window::kLayoutFull, std::nullopt,
                        0xff000000u, std::nullopt, true);
}

// A group of a 100-position slider over a parameter from 0 to 10.
struct Group : UI::SliderGroup {
    // The slider has to exist before ConnectSlider is called. The label pointer is kept without
    // copying the characters, so it must outlive the group; the callers pass literals.
    Group(UI::Frame* frame, UI::Window* parent, Controller::FloatParam* param, const char* label)
        : SliderGroup(frame, parent, "Drive SliderGroup", "", UI::Orientation::kHorizontal, param), label(label)
    {
        SetBounds(0, 0, 100, 20);
        slider_ = new UI::Slider(frame, this, "Drive Slider", 0);
        slider_->SetBounds(0, 0, 100, 20);
        ConnectSlider();
    }
    String GetLabelText() const override { return String(label); }
    const char* label;
};

// A frame on a native window of its own, a panel at (10, 20) to hold the windows under test,
// and the accessibility root made through the frame.
struct AccessibilityServerTest : TextFixture::Canvas {
    // The frame has its native window and bounds before the panel is added and the root is
    // requested. The closing Drain throws away whatever sync messages the setup posted, so a
    // test's first count covers only its own windows.
    AccessibilityServerTest()
    {
        Platform().SetFocus(native);
        frame.SetNativeWindow(native, &surface);
        frame.SetFrameRect({0, 299, 0, 199});
        panel = std::make_unique<UI::Window>(&frame, nullptr, "Panel");
        panel->SetBounds(10, 20, 200, 150);
        frame.AddTopLevelWindow(panel.get());
        rootObject = frame.GetAccessibilityRoot();
        root = dynamic_cast<N::AccessibilityServerRootImpl*>(frame.GetAccessibilityServerRoot());
        Drain();
    }
    // The panel goes first, while its frame and native window both still exist. Left to the member
    // destructors, it would be torn down after the native window had been destroyed.
    ~AccessibilityServerTest() override
    {
        panel.reset();
        Platform().DestroyNativeWindow(native);
    }
    // The sync messages posted to the frame's window since the last call.
    int Drain()
    {
        // Every waiting message is taken off the queue and dropped without being dispatched, so
        // counting never runs a sync. A test that wants the effect of the message must call the
        // sync itself.
        int count = 0;
        Platform::Window::Message message;
        while (windows->Peek(message, true))
            count += message.message == UI::Messages::CanvasSyncAccessibilityTree() ? 1 : 0;
        return count;
    }
    // Syncs first, because a window added since the last sync has no server yet. Use it for
    // windows that are meant to have a server; the pruning test asks FindServer directly, since
    // there a null is the expected answer.
    N::AccessibilityServer& Server(const UI::Window& window)
    {
        root->Sync();
        N::AccessibilityServer* server = root->FindServer(&window);
        EXPECT_NE(server, nullptr) << window.GetName().CStr();
        return *server;
    }
    // Does not sync, so the window must already be in the tree, usually through an earlier call to
    // Server.
    Variant Id(const UI::Window& window) { return Variant::I4(root->ChildIdOf(&window)); }
    std::string Name(N::Accessible& object, const Variant& child = Variant::Self())
    {
        String name;
        EXPECT_EQ(object.get_accName(child, &name), N::Result::kOk);
        return Text(name);
    }
    // Returns the result code with the text, since some callers expect kFalse and no value, as a
    // list without a highlight gives, and not a failure.
    std::pair<N::HResult, std::string> Value(N::Accessible& object, const Variant& child = Variant::Self())
    {
        String value;
        const N::HResult r = object.get_accValue(child, &value);
        return {r, Text(value)};
    }
    int32_t Role(N::Accessible& object, const Variant& child = Variant::Self())
    {
        Variant role;
        EXPECT_EQ(object.get_accRole(child, &role), N::Result::kOk);
        return role.i4;
    }
    int32_t StateOf(N::Accessible& object, const Variant& child = Variant::Self())
    {
        Variant state;
        EXPECT_EQ(object.get_accState(child, &state), N::Result::kOk);
        return state.i4;
    }
    // The position (5, 5) feeds the sums in the location test. The caption differs from the window
    // name, so a test that reads back "Again" from "Again Button" also shows that the announced
    // name comes from the window name.
    UI::PushButton* MakeButton(const char* name)
    {
        auto* button = new UI::PushButton(&frame, panel.get(), name, "Caption", 0, "", false);
        button->SetBounds(5, 5, 40, 20);
        return button;
    }

    // Stays above native: members are built in declaration order, and the initialiser of native
    // already creates a window.
    HeadlessWindows windows;
    N::NativeWindow native = Platform().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Surface"};
    std::unique_ptr<UI::Window> panel;
    // Both root pointers are borrowed from the frame and are not released here. A test that needs
    // the root to survive Shutdown takes its own AccessibleRef.
    N::Accessible* rootObject = nullptr;
    N::AccessibilityServerRootImpl* root = nullptr;
};

// Each kind of widget has its own list of suffixes, and one is cut only from the end of the name.
// A push button loses "PushButton" or "Button", an edit loses "Edit" or "Text", and a plain window
// loses nothing. Just one suffix goes: "Both PushButton Button" becomes "Both PushButton", not
// "Both".
TEST_F(AccessibilityServerTest, NamesCutTheKindsSuffixIgnoringCase)
{
    using Make = std::function<UI::Window*(UI::Window*, const char*)>;
    UI::Frame* f = &frame;
    const Make push = [f](UI::Window* p, const char* n) { return new UI::PushButton(f, p, n, "", 0, "", false); };
    const Make edit = [f](UI::Window* p, const char* n) { return new UI::Edit(f, p, n, "", false); };
    const Make list = [f](UI::Window* p, const char* n) { return new UI::ListBox(f, p, n); };
    const Make text = [f](UI::Window* p, const char* n) { return MakeText(f, p, n); };
    const Make plain = [f](UI::Window* p, const char* n) { return new UI::Window(f, p, n); };
    struct Case {
        const Make* make;
        const char* name;
        const char* announced;
    } cases[] = {
        {&push, "Save PushButton", "Save"},
        {&push, "Save pushBUTTON", "Save"},
        {&push, "Load Button", "Load"},
        {&push, "Both PushButton Button", "Both PushButton"},
        {&push, "PushButton Save", "PushButton Save"},
        {&edit, "Gain Edit", "Gain"},
        {&edit, "Gain Text", "Gain"},
        {&list, "Files ListBox", "Files"},
        {&text, "Title label", "Title"},
        {&plain, "Panel Button", "Panel Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AccessibleName works on the bare window, so no sync or server is needed. The unique_ptr
        // removes each window from the panel before the next case starts.
        std::unique_ptr<UI::Window> window((*c.make)(panel.get(), c.name));
        EXPECT_EQ(Text(N::AccessibleName(window.get())), c.announced);
    }
    // A null window yields an empty name instead of a crash.
    EXPECT_EQ(Text(N::AccessibleName(nullptr)), "");
}

// The words true and false are accepted in any letter case, but only as the whole text: "true "
// with a trailing space is refused.
TEST_F(AccessibilityServerTest, CheckBoxRoleValueAndTypedTruth)
{
    Controller::BoolParamMemory param(false);
    auto* box = new UI::CheckBox(&frame, panel.get(), "Sync CheckBox", "Sync", &param);
    N::AccessibilityServer& server = Server(*box);
    EXPECT_EQ(Role(server), N::Role::kCheckButton);
    EXPECT_EQ(Value(server), std::make_pair(N::Result::kOk, std::string("0")));
    // The rows run in order on one box, and checked is the state after the row. So "yes" expects
    // true because the refused text leaves the earlier "TRUE" in force, and the empty text expects
    // false for the same reason.
    struct Case {
        const char* typed;
        N::HResult result;
        bool checked;
    } cases[] = {{"TRUE", N::Result::kOk, true},   {"yes", N::Result::kInvalidArgument, true},
                 {"False", N::Result::kOk, false}, {"", N::Result::kInvalidArgument, false},
                 {"tRuE", N::Result::kOk, true},   {"true ", N::Result::kInvalidArgument, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(server.put_accValue(Variant::Self(), c.typed), c.result);
        EXPECT_EQ(box->IsChecked(), c.checked);
        EXPECT_EQ(Value(server).second, c.checked ? "1" : "0");
        EXPECT_EQ((StateOf(server) & N::State::kChecked) != 0, c.checked);
    }
    // The same through the root, by the box's child id.
    EXPECT_EQ(Role(*rootObject, Id(*box)), N::Role::kCheckButton);
    String shortcut;
    EXPECT_EQ(server.get_accKeyboardShortcut(Variant::Self(), &shortcut), N::Result::kOk);
    EXPECT_EQ(Text(shortcut), "Enter");
}

// The group stands for its slider in the tree: it is named by its label, has the slider role, and
// reports the parameter's number, not the slider's position. The inner slider gets no entry of its
// own.
TEST_F(AccessibilityServerTest, ASliderTakingFocusNamesItsGroup)
{
    Controller::FloatParamMemory param(2.5f, 0.0f, 10.0f, "");
    auto* group = new Group(&frame, panel.get(), &param, "Drive");
    N::AccessibilityServer& server = Server(*group);
    EXPECT_EQ(Name(server), "Drive");
    EXPECT_EQ(Role(server), N::Role::kSlider);
    EXPECT_EQ(Value(server).second, "2.5");
    // The range is read through special child ids on the same call, here the upper end of the
    // parameter's 0 to 10.
    EXPECT_EQ(Value(server, Variant::I4(N::ChildId::kMaximum)).second, "10");
    EXPECT_EQ(server.GetChildren().size(), 0u) << "a control is a leaf";
    // Clears earlier events so that the count of one below proves that moving the focus raises a
    // single event.
    root->ClearEvents();
    frame.SetFocusWindow(group->GetSlider());
    ASSERT_EQ(frame.GetFocusWindow(), group->GetSlider());
    ASSERT_EQ(root->GetEvents().size(), 1u);
    EXPECT_EQ(root->GetEvents()[0].event, N::Event::kObjectFocus);
    // The focus sits on the inner slider, yet the event carries the group's id, because a client
    // could not look up a window that is not in the tree.
    EXPECT_EQ(root->GetEvents()[0].childId, Id(*group).i4);
    EXPECT_EQ(root->GetEvents()[0].window, native);
    EXPECT_NE(StateOf(server) & N::State::kFocused, 0);
    // The panel's server answers with the group as the focused child.
    Variant focus;
    EXPECT_EQ(Server(*panel).get_accFocus(&focus), N::Result::kOk);
    ASSERT_EQ(focus.type, Variant::kDispatch);
    EXPECT_EQ(focus.dispatch.Get(), static_cast<N::Accessible*>(&server));
    // Asked about itself, the focused control answers with a plain child id, while its parent
    // above hands out an object.
    EXPECT_EQ(server.get_accFocus(&focus), N::Result::kOk);
    EXPECT_EQ(focus.type, Variant::kI4);
    // A typed value reaches the parameter only when the whole text is a number.
    EXPECT_EQ(server.put_accValue(Variant::Self(), "7.25"), N::Result::kOk);
    EXPECT_FLOAT_EQ(param.GetValue(), 7.25f);
    // Each text fails for a different reason: "7 dB" has trailing characters, "nan" and "inf" are
    // not finite, "-1e999" overflows even a double, and "1e39" fits a double but exceeds the
    // largest float, about 3.4e38. The parameter must keep 7.25 each time.
    for (const char* refused : {"7 dB", "nan", "inf", "-1e999", "1e39"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(server.put_accValue(Variant::Self(), refused), N::Result::kInvalidArgument);
        EXPECT_FLOAT_EQ(param.GetValue(), 7.25f);
    }
}

// A slider without a group takes positions, not parameter values. A sign, a fraction or a word is
// refused and leaves the position alone, while a number that is too large is accepted and clamped
// to the maximum.
TEST_F(AccessibilityServerTest, ASliderTakesOnlyUnsignedDecimalPositions)
{
    auto* slider = new UI::Slider(&frame, panel.get(), "Pan Slider", 0);
    slider->SetBounds(0, 0, 100, 20);
    N::AccessibilityServer& server = Server(*slider);
    std::vector<int> signalled;
    slider->PositionChanged.connect([&](int p) { signalled.push_back(p); });
    const int maximum = slider->GetMaximum();
    // Position 7 in the table must lie inside the range, or the first case would test clamping
    // instead.
    ASSERT_GT(maximum, 10);
    struct Case {
        std::string typed;
        N::HResult result;
        int position;
    } cases[] = {{"7", N::Result::kOk, 7},
                 {"-3", N::Result::kInvalidArgument, 7},
                 {"2.5", N::Result::kInvalidArgument, 7},
                 {"abc", N::Result::kInvalidArgument, 7},
                 {std::to_string(maximum + 50), N::Result::kOk, maximum},
                 {std::to_string(maximum), N::Result::kOk, maximum}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(server.put_accValue(Variant::Self(), c.typed.c_str()), c.result);
        EXPECT_EQ(slider->GetPosition(), c.position);
    }
    // Three accepted texts give three signals and the refused ones give none. The last two both
    // end at the maximum, so the signal fires even when the position does not change.
    EXPECT_EQ(signalled, (std::vector<int> {7, maximum, maximum})) << "one signal per applied text";
    EXPECT_EQ(Name(server), "Pan");
    EXPECT_EQ(Value(server, Variant::I4(N::ChildId::kMinimum)).second, "0");
}

// Entries have no servers of their own. They are addressed on the list's server by child ids that
// start at 1, since 0 is the list itself, so list index 1, "Bass", is child 2.
TEST_F(AccessibilityServerTest, ListBoxEntriesAreSimpleElements)
{
    auto* list = new UI::ListBox(&frame, panel.get(), "Presets ListBox");
    list->SetBounds(0, 0, 100, 80);
    for (const char* item : {"Init", "Bass", "Pad"})
        list->InsertItem(item);
    list->SetSelectedIndex(1, false);
    N::AccessibilityServer& server = Server(*list);
    // The list needs its own server class, which is what answers for the entries.
    EXPECT_NE(dynamic_cast<N::AccessibilityServerListBox*>(&server), nullptr);
    Variant selection;
    EXPECT_EQ(server.get_accSelection(&selection), N::Result::kOk);
    EXPECT_EQ(selection.type, Variant::kI4);
    EXPECT_EQ(selection.i4, 2);
    int32_t count = 0;
    EXPECT_EQ(server.get_accChildCount(&count), N::Result::kOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Name(server, Variant::I4(2)), "Bass");
    EXPECT_EQ(Value(server).second, "Bass");
    EXPECT_EQ(Role(server, Variant::I4(2)), N::Role::kListItem);
    EXPECT_EQ(StateOf(server, Variant::I4(2)), N::State::kSelectable | N::State::kSelected);
    EXPECT_EQ(StateOf(server, Variant::I4(3)), N::State::kSelectable);
    String name;
    // With three entries, id 4 is the first one past the end and is refused.
    EXPECT_EQ(server.get_accName(Variant::I4(4), &name), N::Result::kInvalidArgument);
    EXPECT_EQ(server.accDoDefaultAction(Variant::Self()), N::Result::kMemberNotFound);

    // Entry 3 is found where its row is on the screen.
    int32_t l = 0, t = 0, w = 0, h = 0;
    EXPECT_EQ(server.accLocation(&l, &t, &w, &h, Variant::I4(3)), N::Result::kOk);
    const UI::Point origin = frame.GetScreenOrigin();
    EXPECT_EQ(l, origin.x + list->GetItem(2)->GetAbsolutePosition().x);
    EXPECT_EQ(h, list->GetItem(2)->Height());
    Variant hit;
    // The point lies inside the row just located, so the hit test has to lead back to the same
    // entry, given as a plain id because an entry has no object.
    EXPECT_EQ(server.accHitTest(l + 2, t + h / 2, &hit), N::Result::kOk);
    EXPECT_EQ(hit.type, Variant::kI4);
    EXPECT_EQ(hit.i4, 3);

    // A user's choice raises a value change.
    root->ClearEvents();
    const UI::Rect row = list->GetItem(0)->GetFrameRect();
    const UI::Point at = list->GetAbsolutePosition();
    // The mouse handler takes coordinates relative to the list. The row's rectangle is in frame
    // coordinates, so the list's absolute position is subtracted; the point is 2 pixels in from
    // the left and halfway down the row.
    list->OnMouseDown(TestMouse::Down({row.left + 2 - at.x, (row.top + row.bottom) / 2 - at.y}));
    ASSERT_FALSE(root->GetEvents().empty());
    EXPECT_EQ(root->GetEvents().back().event, N::Event::kObjectValueChange);
    EXPECT_EQ(root->GetEvents().back().childId, Id(*list).i4);

    // A single child id cannot describe a multiple selection, so the query is turned down. The
    // variant still held 2 from the earlier call, so the check for kEmpty proves that it is reset
    // on failure too.
    list->MultipleSelection = true;
    list->SetItemSelected(2, true);
    EXPECT_EQ(server.get_accSelection(&selection), N::Result::kMemberNotFound);
    EXPECT_EQ(selection.type, Variant::kEmpty);
}

// Unlike a list box, the browser reports no children at all. A client learns of the choice only
// from the value, which is the entry's display name: "Kick 1.wav" reads as "Kick 1".
TEST_F(AccessibilityServerTest, AFileBrowserIsOneListNamingTheChosenEntry)
{
    const FileTree tree({"Drums/", "Drums/Kick 1.wav", "Pads/"});
    auto* view = new UI::FileExplorerView(&frame, panel.get(), "Sample FileExplorer", 0, "", 0, {}, false);
    view->SetBounds(0, 0, 150, 100);
    view->GetModel().SetFilters({String(".wav")});
    view->SetRootFolder(tree.Root());
    N::AccessibilityServer& server = Server(*view);
    EXPECT_EQ(Role(server), N::Role::kList);
    EXPECT_EQ(Value(server), std::make_pair(N::Result::kOk, std::string("No selection")));
    // A leaf control: focusable, and its scroll bar is not a child of its own.
    EXPECT_NE(StateOf(server) & N::State::kFocusable, 0);
    int32_t count = -1;
    EXPECT_EQ(server.get_accChildCount(&count), N::Result::kOk);
    EXPECT_EQ(count, 0);

    // Choosing a folder, then a file in it, each raise a value change naming what was chosen.
    view->GetModel().ToggleExpanded(tree.PathOf("Drums"));
    view->Refresh();
    struct Case {
        const char* row;
        const char* value;
    };
    for (const Case& c : {Case {"Drums", "Drums"}, Case {"Drums/Kick 1.wav", "Kick 1"}}) {
        SCOPED_TRACE(c.row);
        const auto row = view->FindRow(tree.PathOf(c.row));
        ASSERT_TRUE(row.has_value());
        root->ClearEvents();
        // The middle of the row, counted from the top of the view: row 1 is clicked at one and a
        // half row heights. This holds as long as the list is not scrolled.
        const UI::Point on {20, static_cast<int>(*row) * view->rowHeight + view->rowHeight / 2};
        view->OnMouseDown(TestMouse::Down(on));
        view->OnMouseUp(TestMouse::Up(on));
        EXPECT_EQ(Value(server).second, c.value);
        // The press also gives the view the focus, which is announced as well.
        int changes = 0;
        for (const auto& event : root->GetEvents())
            changes += event.event == N::Event::kObjectValueChange && event.childId == Id(*view).i4 ? 1 : 0;
        // Press and release together count as one choice and must not announce it twice.
        EXPECT_EQ(changes, 1);
    }
}

// A container gets a server only if a control lies somewhere beneath it, at any depth. The three
// nested empty windows vanish as a whole, while Holder and Row stay for the sake of the button.
TEST_F(AccessibilityServerTest, ContainersWithoutControlsArePruned)
{
    auto* empty = new UI::Window(&frame, panel.get(), "Empty");
    new UI::Window(&frame, new UI::Window(&frame, empty, "Inner"), "Innermost");
    auto* holder = new UI::Window(&frame, panel.get(), "Holder");
    auto* button = MakeButton("Go Button");
    // The button starts out directly in the panel and is then moved into Row. The panel's single
    // child must therefore be Holder, with no entry left at the button's former place.
    button->SetParent(new UI::Window(&frame, holder, "Row"), nullptr);
    // Calls Sync directly, because Server expects to find a server and here one window must have
    // none.
    root->Sync();
    EXPECT_EQ(root->FindServer(empty), nullptr);
    ASSERT_NE(root->FindServer(holder), nullptr);
    ASSERT_NE(root->FindServer(button), nullptr);
    N::AccessibilityServer& panelServer = *root->FindServer(panel.get());
    ASSERT_EQ(panelServer.GetChildren().size(), 1u);
    EXPECT_EQ(panelServer.GetChildServer(0)->GetWindow(), holder);
    // The root's children are the top-level windows; its own answers.
    int32_t count = 0;
    rootObject->get_accChildCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Role(*rootObject), N::Role::kDocument);
    EXPECT_EQ(StateOf(*rootObject), 0);
    N::Accessible* parent = nullptr;
    EXPECT_EQ(rootObject->get_accParent(&parent), N::Result::kFalse);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(root->FindServer(button)->get_accParent(&parent), N::Result::kOk);
    EXPECT_EQ(parent, static_cast<N::Accessible*>(root->FindServer(button->GetParent())));
    // get_accParent hands out a counted reference, which the caller has to give back. The root's
    // own call above returned null, so there was nothing to release.
    parent->Release();
}

// A client may keep an id after its window is gone. If ids were reused or derived from addresses,
// a stale one could suddenly name a different widget.
TEST_F(AccessibilityServerTest, ChildIdsAreSerialsNeverGivenTwice)
{
    std::vector<int32_t> seen;
    for (int round = 0; round < 4; ++round) {
        // Same size each time: the allocator likes to hand back the address just freed.
        auto* button = MakeButton("Again Button");
        N::AccessibilityServer& server = Server(*button);
        const Variant id = Id(*button);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id.i4), 0) << "round " << round;
        seen.push_back(id.i4);
        EXPECT_EQ(Name(*rootObject, id), "Again");
        // Keeps the server object alive after its window is deleted, so that the last call in the
        // round reaches a detached server and gets kFail.
        const N::AccessibleRef held(&server);
        delete button;
        EXPECT_EQ(Role(*rootObject, Id(*panel)), N::Role::kClient);
        Variant role;
        // No sync runs between the deletion and this call, so deleting the window must itself
        // retire the id.
        EXPECT_EQ(rootObject->get_accRole(id, &role), N::Result::kInvalidArgument) << "a removed window's id";
        EXPECT_EQ(held->get_accRole(Variant::Self(), &role), N::Result::kFail) << "a removed window's server";
    }
    // Serials share one number space with the special ids for description, value text and range,
    // so they must stay clear of those constants.
    EXPECT_NE(Id(*panel).i4, N::ChildId::kDescription);
    for (int32_t id : seen)
        EXPECT_LT(id, N::ChildId::kValueText);
}

// One posted message serves all the windows added while it is pending. A new one is posted when
// nothing is pending, or when the pending one has gone unanswered for the sync interval.
TEST_F(AccessibilityServerTest, SyncRequestsCoalesceOnlyWhilePending)
{
    Platform().SetTickCount(1000);
    std::unique_ptr<UI::Window> a = std::make_unique<UI::Window>(&frame, panel.get(), "A");
    std::unique_ptr<UI::Window> b = std::make_unique<UI::Window>(&frame, panel.get(), "B");
    EXPECT_EQ(Drain(), 1) << "two windows within 3000 ms";
    EXPECT_TRUE(root->IsSyncPending());
    // Drain removed the message without dispatching it, so the sync that the message would have
    // caused is called by hand. It clears the pending flag.
    frame.SyncAccessibilityTree(); // the message arrived
    EXPECT_FALSE(root->IsSyncPending());
    Platform().SetTickCount(1500);
    // Only 500 ms have passed since the first request, well within the interval, but nothing is
    // pending, so this window posts a message of its own.
    std::unique_ptr<UI::Window> c = std::make_unique<UI::Window>(&frame, panel.get(), "C");
    EXPECT_EQ(Drain(), 1) << "a request after the sync is not lost";
    Platform().SetTickCount(1500 + N::AccessibilityServerRootImpl::kSyncInterval);
    // The request made for C was drained but never synced, so it still counts as pending. Once the
    // full interval has passed, D may ask again, which keeps a lost message from blocking updates
    // for good.
    std::unique_ptr<UI::Window> d = std::make_unique<UI::Window>(&frame, panel.get(), "D");
    EXPECT_EQ(Drain(), 1) << "still pending after the interval: asked again";
    // Without a native window there is nothing to post to.
    frame.SyncAccessibilityTree();
    frame.SetNativeWindow(0, &surface);
    std::unique_ptr<UI::Window> e = std::make_unique<UI::Window>(&frame, panel.get(), "E");
    EXPECT_EQ(Drain(), 0);
    // Restores the native window before the five windows and the fixture are torn down.
    frame.SetNativeWindow(native, &surface);
}

// Here the posted message is really dispatched, which checks the path from the queue through the
// host window to the sync that the other tests call directly.
TEST_F(AccessibilityServerTest, AHostWindowsSyncMessageBringsNewWindowsIn)
{
    auto host = Platform().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
    host->OpenAt(0, 0, "Synth Editor", {0, 99, 0, 99}, false, false, {}, false);
    UI::Frame& hosted = *host->GetFrame();
    // The tree is created before any window is added, so the button below can enter it only
    // through a later sync.
    N::Accessible* object = hosted.GetAccessibilityRoot();
    auto* hostedRoot = dynamic_cast<N::AccessibilityServerRootImpl*>(hosted.GetAccessibilityServerRoot());
    String title;
    EXPECT_EQ(object->get_accName(Variant::Self(), &title), N::Result::kOk);
    EXPECT_EQ(Text(title), "Synth Editor");
    auto* top = new UI::Window(&hosted, nullptr, "Top");
    hosted.AddTopLevelWindow(top);
    auto* button = new UI::PushButton(&hosted, top, "Play PushButton", "", 0, "", false);
    EXPECT_EQ(hostedRoot->FindServer(button), nullptr);
    Platform::Window::Message message;
    while (windows->Peek(message, true))
        windows->Dispatch(message);
    ASSERT_NE(hostedRoot->FindServer(button), nullptr);
    EXPECT_EQ(Name(*object, Variant::I4(hostedRoot->ChildIdOf(button))), "Play");
    // Deleted while the host still exists, since the host provides the frame this window belongs
    // to.
    delete top;
}

// The action goes through the button's own click, and is refused whenever a mouse click would be
// impossible.
TEST_F(AccessibilityServerTest, DefaultActionClicksOnlyAButtonTheUserCouldClick)
{
    auto* button = MakeButton("Apply PushButton");
    int clicks = 0;
    button->Clicked.connect([&] { ++clicks; });
    N::AccessibilityServer& server = Server(*button);
    String action;
    EXPECT_EQ(server.get_accDefaultAction(Variant::Self(), &action), N::Result::kOk);
    EXPECT_EQ(Text(action), "Press");
    // The clicks column is a running total: the two refused rows stay at 1, and the last row
    // reaches 2, showing that a refusal leaves the button usable.
    struct Case {
        bool enabled;
        bool panelShown;
        N::HResult result;
        int clicks;
    } cases[] = {
        {true, true, N::Result::kOk, 1},
        {false, true, N::Result::kFail, 1},
        {true, false, N::Result::kFail, 1},
        {true, true, N::Result::kOk, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.panelShown);
        button->SetEnabled(c.enabled);
        // Hides the panel and not the button, so the check has to consider the ancestors'
        // visibility as well as the button's own state.
        c.panelShown ? panel->Show() : panel->Hide();
        EXPECT_EQ(server.accDoDefaultAction(Variant::Self()), c.result);
        EXPECT_EQ(clicks, c.clicks);
    }
    button->SetEnabled(false);
    EXPECT_NE(StateOf(server) & N::State::kReadOnly, 0);
    EXPECT_EQ(StateOf(server) & N::State::kFocusable, 0);
    auto* label = MakeText(&frame, panel.get(), "Note Label");
    // A label has no default action at all, which is reported differently from a button that has
    // one but cannot perform it now.
    EXPECT_EQ(Server(*label).accDoDefaultAction(Variant::Self()), N::Result::kMemberNotFound);
}

TEST_F(AccessibilityServerTest, LocationsAndHitTestsOnTheScreen)
{
    auto* button = MakeButton("Hit Button");
    // Rectangles are given as left, right, top, bottom with inclusive edges, so this one is 11 - 2
    // + 1 = 10 wide and 8 - 3 + 1 = 6 high. The left edge on the screen is 10 + 5 + 2 = 17 past
    // the frame's origin, and the top is 20 + 5 + 3 = 28. The frame's 0 to 299 by 0 to 199 gives
    // 300 by 200 the same way.
    button->hitRect = {2, 11, 3, 8};
    N::AccessibilityServer& server = Server(*button);
    const UI::Point origin = frame.GetScreenOrigin();
    int32_t l = 0, t = 0, w = 0, h = 0;
    EXPECT_EQ(server.accLocation(&l, &t, &w, &h, Variant::Self()), N::Result::kOk);
    // Panel at (10, 20), button at (5, 5) in it, hit rectangle from (2, 3).
    EXPECT_EQ(l, origin.x + 17);
    EXPECT_EQ(t, origin.y + 28);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(rootObject->accLocation(&l, &t, &w, &h, Variant::Self()), N::Result::kOk);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    N::AccessibilityServer& panelServer = Server(*panel);
    Variant hit;
    // The button's hit rectangle covers 17 to 26 across and 28 to 33 down, so (18, 30) lands on
    // it. The next point, (12, 22), is inside the panel only, and the origin itself is outside the
    // panel.
    EXPECT_EQ(panelServer.accHitTest(origin.x + 18, origin.y + 30, &hit), N::Result::kOk);
    EXPECT_EQ(hit.dispatch.Get(), static_cast<N::Accessible*>(&server));
    EXPECT_EQ(panelServer.accHitTest(origin.x + 12, origin.y + 22, &hit), N::Result::kOk);
    EXPECT_EQ(hit.type, Variant::kI4) << "inside the panel, outside its children";
    EXPECT_EQ(panelServer.accHitTest(origin.x, origin.y, &hit), N::Result::kFalse);
    EXPECT_EQ(hit.type, Variant::kEmpty);
}

TEST_F(AccessibilityServerTest, BadArgumentsAndAShutDownTree)
{
    auto* edit = new UI::Edit(&frame, panel.get(), "Tempo Edit", "", false);
    edit->SetText("120");
    N::AccessibilityServer& server = Server(*edit);
    EXPECT_EQ(Value(server).second, "120");
    int edited = 0;
    // Connected after SetText, so the count covers only the value put through the server, which
    // must be signalled like typing by the user.
    edit->TextEdited.connect([&] { ++edited; });
    EXPECT_EQ(server.put_accValue(Variant::Self(), "96"), N::Result::kOk);
    EXPECT_EQ(Text(edit->GetText()), "96");
    EXPECT_EQ(edited, 1);
    String text;
    // Three kinds of bad input get the same answer: a child variant of the wrong type, a null
    // output pointer and an id that belongs to nothing.
    EXPECT_EQ(server.get_accName(Variant(), &text), N::Result::kInvalidArgument);
    EXPECT_EQ(server.get_accName(Variant::Self(), nullptr), N::Result::kInvalidArgument);
    EXPECT_EQ(server.get_accName(Variant::I4(-999), &text), N::Result::kInvalidArgument);
    EXPECT_EQ(server.put_accName(Variant::Self(), "x"), N::Result::kNotImplemented);
    N::Accessible* out = nullptr;
    EXPECT_EQ(server.QueryInterface(N::AccessibleInterface::kOther, &out), N::Result::kNoInterface);
    EXPECT_EQ(server.QueryInterface(N::AccessibleInterface::kAccessible, &out), N::Result::kOk);
    EXPECT_EQ(out, static_cast<N::Accessible*>(&server));
    // A successful QueryInterface adds a reference, which is given back here.
    out->Release();
    Variant end;
    EXPECT_EQ(server.accNavigate(1, Variant::Self(), &end), N::Result::kMemberNotFound);
    EXPECT_EQ(server.get_accHelp(Variant::Self(), &text), N::Result::kFalse);
    EXPECT_TRUE(text.IsNull());

    // Clients can hold references past the end of the tree. These two keep the objects alive so
    // that the calls after Shutdown must fail cleanly, and a refused write must leave the text at
    // 96.
    const N::AccessibleRef held(&server);
    const N::AccessibleRef heldRoot(rootObject);
    root->Shutdown();
    Variant role;
    EXPECT_EQ(held->get_accRole(Variant::Self(), &role), N::Result::kFail);
    EXPECT_EQ(heldRoot->get_accRole(Variant::Self(), &role), N::Result::kFail);
    EXPECT_EQ(held->put_accValue(Variant::Self(), "1"), N::Result::kFail);
    EXPECT_EQ(Text(edit->GetText()), "96");
}

// A combo box of four waves, "Square" chosen, its list made by the canvas's factory.
struct ComboBoxAccessibilityTest : AccessibilityServerTest {
    ComboBoxAccessibilityTest()
    {
        // Registered before any popup is opened. The cast holds because the fixture's only window
        // that asks for such a popup is a ComboBox.
        canvas.GetDefaultWidgetFactory().SetComboBoxPopupCreator([](N::HostWindow* host, UI::Window* box) {
            return new UI::SimpleComboBoxPopup(host, static_cast<UI::ComboBox*>(box));
        });
        combo = new UI::ComboBox(&frame, panel.get(), "Wave ComboBox", "", &param);
    }
    // Starts at 1, "Square", in a range from 0 to 3 that matches the four labels.
    Controller::EnumParamMemory param {1, 0, 3, {"Saw", "Square", "Triangle", "Sine"}};
    UI::ComboBox* combo = nullptr;
};

// Unlike the check box's words, labels are case-sensitive: "sine" is refused, and so is the prefix
// "Sin". The selection then stays at 2.
TEST_F(ComboBoxAccessibilityTest, TypedLabelsSelectOnlyAnExactMatch)
{
    N::AccessibilityServer& server = Server(*combo);
    EXPECT_EQ(Name(server), "Wave");
    EXPECT_EQ(Role(server), N::Role::kComboBox);
    EXPECT_EQ(Value(server).second, "Square");
    String action;
    EXPECT_EQ(server.get_accDefaultAction(Variant::Self(), &action), N::Result::kOk);
    EXPECT_EQ(Text(action), "Expand");
    struct Case {
        const char* typed;
        N::HResult result;
        unsigned selection;
    } cases[] = {{"Triangle", N::Result::kOk, 2},
                 {"Sin", N::Result::kInvalidArgument, 2},
                 {"sine", N::Result::kInvalidArgument, 2},
                 {"Sine", N::Result::kOk, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(server.put_accValue(Variant::Self(), c.typed), c.result);
        EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(c.selection));
    }
    // A label put through the server reaches the parameter too, not just the box's display.
    EXPECT_EQ(param.GetValue(), 3u);
    // A user's choice is announced; a choice made by code is not.
    root->ClearEvents();
    combo->Select(1);
    EXPECT_TRUE(root->GetEvents().empty());
    combo->ChooseItem(0);
    ASSERT_EQ(root->GetEvents().size(), 1u);
    EXPECT_EQ(root->GetEvents()[0].event, N::Event::kObjectValueChange);
    EXPECT_EQ(root->GetEvents()[0].childId, Id(*combo).i4);
}

TEST_F(ComboBoxAccessibilityTest, TheOpenListsEntriesAreSimpleElements)
{
    combo->OpenPopup({5, 5}, false);
    UI::ComboBoxPopup& popup = *combo->GetPopup();
    ASSERT_TRUE(popup.IsOpen());
    // The popup has a frame of its own and therefore a separate accessibility tree, so its server
    // is looked up in that frame's root and not in the fixture's.
    UI::Frame& listFrame = *popup.GetFrame();
    ASSERT_NE(listFrame.GetAccessibilityRoot(), nullptr);
    auto* listRoot = dynamic_cast<N::AccessibilityServerRootImpl*>(listFrame.GetAccessibilityServerRoot());
    N::AccessibilityServer* server = listRoot->FindServer(&popup);
    ASSERT_NE(dynamic_cast<N::AccessibilityServerComboBoxPopup*>(server), nullptr);
    EXPECT_EQ(Role(*server), N::Role::kList);
    int32_t count = 0;
    EXPECT_EQ(server->get_accChildCount(&count), N::Result::kOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Name(*server, Variant::I4(3)), "Triangle");
    // Without a highlight there is no value, reported as kFalse, while the selection query
    // succeeds with an empty variant.
    popup.SetHighlight(std::nullopt);
    EXPECT_EQ(Value(*server).first, N::Result::kFalse);
    Variant selection;
    EXPECT_EQ(server->get_accSelection(&selection), N::Result::kOk);
    EXPECT_EQ(selection.type, Variant::kEmpty);
    // The highlight counts from 0 and child ids from 1, so highlight 2 is reported as child 3,
    // "Triangle".
    popup.SetHighlight(2u);
    EXPECT_EQ(Value(*server), std::make_pair(N::Result::kOk, std::string("Triangle")));
    EXPECT_EQ(server->get_accSelection(&selection), N::Result::kOk);
    EXPECT_EQ(selection.i4, 3);
    EXPECT_EQ(StateOf(*server, Variant::I4(3)), N::State::kSelectable | N::State::kSelected);
    String action;
    EXPECT_EQ(server->get_accDefaultAction(Variant::I4(1), &action), N::Result::kOk);
    EXPECT_EQ(Text(action), "Select");
    // Entry 4's row, where the list shows it on the screen.
    int32_t l = 0, t = 0, w = 0, h = 0;
    EXPECT_EQ(server->accLocation(&l, &t, &w, &h, Variant::I4(4)), N::Result::kOk);
    const UI::Rect row = popup.GetItemRect(3);
    EXPECT_EQ(t, N::AccessibleScreenRect(popup).top + row.top);
    // Item rectangles include their bottom edge, hence the added 1.
    EXPECT_EQ(h, row.bottom - row.top + 1);
    Variant hit;
    EXPECT_EQ(server->accHitTest(l + 1, t + 1, &hit), N::Result::kOk);
    EXPECT_EQ(hit.i4, 4);

    // Acting on an entry selects it in the combo box and closes the list. The server is still
    // queried afterwards, so it has to outlast the closing and report no children.
    EXPECT_EQ(server->accDoDefaultAction(Variant::I4(4)), N::Result::kOk);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(3));
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(server->get_accChildCount(&count), N::Result::kOk);
    EXPECT_EQ(count, 0) << "no entries while the list is closed";
}

} // namespace
