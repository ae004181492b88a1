#include "ui/controls/ComboBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Key = UI::VirtualKey;
using UI::Point;
using UI::Rect;

// An enumerated parameter that counts its edits.
struct CountingParam : Controller::EnumParamMemory {
    using EnumParamMemory::EnumParamMemory;
    void OnGrab() override { ++grabs; }
    int grabs = 0;
};

std::vector<String> Waves()
{
    return {"Saw", "Square", "Triangle", "Sine"};
}

// A combo box of 100 x 20 at (0, 0) of an off-screen frame, bound to the wave choice (value 1),
// its lists made by the canvas's factory, every signal recorded in order.
struct ComboBoxTest : TextFixture::Canvas {
    ComboBoxTest()
    {
        canvas.GetDefaultWidgetFactory().SetComboBoxPopupCreator([](UI::Native::HostWindow* host, UI::Window* box) {
            return new UI::SimpleComboBoxPopup(host, static_cast<UI::ComboBox*>(box));
        });
        combo = Make(&param);
    }
    std::unique_ptr<UI::ComboBox> Make(Controller::EnumParam* bound)
    {
        auto made = std::make_unique<UI::ComboBox>(&frame, nullptr, "Wave", "", bound);
        made->AboutToChoose.connect([this] { events.push_back("about"); });
        made->ItemChosen.connect([this](unsigned i) { events.push_back("chosen " + std::to_string(i)); });
        made->Chosen.connect([this] { events.push_back("done"); });
        made->UndoLabelSignal.connect([this](const String& label) { events.push_back(label.CStr()); });
        return made;
    }
    UI::ComboBoxPopup& Popup() const { return *combo->GetPopup(); }
    // The list's point as a point of the combo box (both frames' screen origins counted).
    Point FromPopup(const Point& p) const
    {
        const Point popupOrigin = Popup().GetFrame()->GetScreenOrigin();
        return {p.x + popupOrigin.x, p.y + popupOrigin.y};
    }
    void SetMouse(const Point& inCombo) { platform.SetCursorPosition(checked_value<Point>(inCombo)); }
    // Lets posted messages (the list's close) run.
    void Pump()
    {
        Platform::Window::Message message;
        while (windows->Peek(message, true))
            windows->Dispatch(message);
    }
    bool ListShown() const { return combo->GetPopupHost()->GetNativeWindow() != 0 && Popup().IsOpen(); }

    HeadlessWindows windows;
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    CountingParam param {1, 0, 3, Waves()};
    std::unique_ptr<UI::ComboBox> combo;
    std::vector<std::string> events;
};

TEST_F(ComboBoxTest, BindingFillsTheValueNamesAndShowsTheValue)
{
    ASSERT_EQ(combo->GetItemCount(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(combo->GetItem(i), Waves()[i]);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
    EXPECT_EQ(combo->GetDisplayedText(), String("Square"));
    EXPECT_EQ(combo->GetBounds(), (Rect {0, 99, 0, 19}));
    EXPECT_EQ(combo->GetColorProperty(), 0xFFFFFFFFu);
    EXPECT_EQ(combo->GetBorderColor(), 0xFF888888u);
    EXPECT_EQ(combo->GetPopup()->GetName(), String("Wave Popup"));
    EXPECT_EQ(combo->GetPopupScrollView()->GetName(), String("Popup Scroll View"));
    EXPECT_EQ(param.grabs, 0);
    // A value set from outside is shown, and showing it is no edit.
    param.SetValue(3);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(3));
    EXPECT_EQ(param.grabs, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboBoxTest, RangesFillOneItemPerValueUpToTheCap)
{
    struct Case {
        unsigned first, last, value;
        size_t items;
        unsigned selection;
    } cases[] = {
        {3, 5, 4, 3, 1},
        // Ends at the largest value: the count must still stop.
        {0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFF2u, 16, 2},
        {0, 0xFFFFFFFFu, 7, UI::ComboBox::kMaxItems, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Controller::EnumParamMemory bound(c.value, c.first, c.last);
        auto box = Make(&bound);
        EXPECT_EQ(box->GetItemCount(), c.items);
        EXPECT_EQ(box->GetSelection(), std::optional<unsigned>(c.selection));
        // Writing goes to first + index.
        box->ChooseItem(0);
        EXPECT_EQ(bound.GetValue(), c.first);
    }
    // An empty range changes nothing.
    Controller::EnumParamMemory none(0, std::vector<String> {});
    auto empty = Make(&none);
    EXPECT_EQ(empty->GetItemCount(), 0u);
    EXPECT_FALSE(empty->GetSelection());
}

TEST_F(ComboBoxTest, ADragFromThePressOntoARowChoosesIt)
{
    combo->SetUndoLabels("Osc 1 Wave", "");
    SetMouse({10, 10});
    ASSERT_TRUE(combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft)));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(frame.GetCaptureWindow(), combo.get());
    EXPECT_EQ(Popup().GetHighlight(), std::optional<unsigned>(1));
    // Row 2 of the list, below the combo box.
    const Point row2 = FromPopup({30, 2 * 20 + 5});
    SetMouse(row2);
    EXPECT_TRUE(combo->OnMouseMove(TestMouse::Move(row2, UI::MouseFlag::kLeft)));
    EXPECT_EQ(Popup().GetHighlight(), std::optional<unsigned>(2));
    EXPECT_TRUE(combo->OnMouseUp(TestMouse::Up(row2)));
    EXPECT_EQ(param.GetValue(), 2u);
    EXPECT_EQ(param.grabs, 1);
    EXPECT_EQ(events, (std::vector<std::string> {"about", "chosen 2", "done", "Osc 1 Wave: Triangle"}));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(frame.GetFocusWindow(), combo.get());
    Pump();
    EXPECT_EQ(combo->GetPopupHost()->GetNativeWindow(), 0u);
}

TEST_F(ComboBoxTest, RowsFollowTheMouseOnlyOnceThePressHasMovedThreePixels)
{
    SetMouse({10, 10});
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    combo->OnMouseUp(TestMouse::Up({10, 10})); // a click: the list stays open
    ASSERT_TRUE(ListShown());
    const Point row3 {30, 3 * 20 + 5};
    struct Case {
        Point mouse; // in the combo box, where the press was at (10, 10)
        std::optional<unsigned> highlight;
    } cases[] = {
        {{12, 10}, 1},
        {{12, 12}, 1}, // 2.83
        {{13, 10}, 3}, // 3.0 exactly
        {{10, 10}, 3}, // once moved, always moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse.x * 100 + c.mouse.y);
        SetMouse(c.mouse);
        EXPECT_TRUE(Popup().OnMouseMove(TestMouse::Move(row3)));
        EXPECT_EQ(Popup().GetHighlight(), c.highlight);
    }
    EXPECT_TRUE(events.empty());
    // A press on a row chooses it and closes.
    EXPECT_TRUE(Popup().OnMouseDown(TestMouse::Down({30, 5}, UI::MouseFlag::kLeft)));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(0));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_EQ(events, (std::vector<std::string> {"about", "chosen 0", "done"}));
}

TEST_F(ComboBoxTest, APressWhileOpenClosesAndAPendingCloseDoesNotReopen)
{
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    combo->OnMouseUp(TestMouse::Up({10, 10}));
    ASSERT_TRUE(ListShown());
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    combo->OnMouseUp(TestMouse::Up({10, 10}));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(combo->GetPopupHost()->IsClosePosted());
    // The press that took the activation from the list comes before its close is handled.
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    EXPECT_FALSE(Popup().IsOpen());
    Pump();
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    EXPECT_TRUE(ListShown());
    // Deactivating the list's window closes it, choosing nothing.
    combo->GetPopupHost()->deactivated();
    EXPECT_FALSE(Popup().IsOpen());
    Pump();
    // After the release the list's window takes every press: one outside it closes the list,
    // one on a row reaches the row.
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    combo->OnMouseUp(TestMouse::Up({10, 10}));
    const Platform::Window::Handle list = combo->GetPopupHost()->GetNativeWindow();
    EXPECT_EQ(windows->GetCapture(), list);
    windows->Send(list, Platform::Window::WM_LBUTTONDOWN, 1, Platform::Window::MakePointLParam(-5, 10));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_EQ(windows->GetCapture(), 0u);
    Pump();
    combo->OnMouseDown(TestMouse::Down({10, 10}, UI::MouseFlag::kLeft));
    combo->OnMouseUp(TestMouse::Up({10, 10}));
    windows->Send(combo->GetPopupHost()->GetNativeWindow(), Platform::Window::WM_LBUTTONDOWN, 1,
                  Platform::Window::MakePointLParam(30, 3 * 20 + 5));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(3));
    events.clear();
    param.SetValue(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(param.GetValue(), 1u);
}

// The list closes with the window the combo box is in, and a combo box may go while it is open.
TEST_F(ComboBoxTest, TheListClosesWithItsOwnersWindowAndGoesWithTheComboBox)
{
    auto owner = platform.CreateHostWindow(&canvas, "Editor", nullptr, nullptr);
    owner->OpenAt(0, 0, "Editor", {0, 299, 0, 199}, false, true, {}, false);
    auto inEditor = std::make_unique<UI::ComboBox>(owner->GetFrame(), nullptr, "Mode", "", &param);
    inEditor->OpenPopup({5, 5}, true);
    ASSERT_TRUE(inEditor->GetPopup()->IsOpen());
    EXPECT_EQ(owner->GetFrame()->GetCaptureWindow(), inEditor.get());
    owner->Close();
    EXPECT_FALSE(inEditor->GetPopup()->IsOpen());
    Pump();
    combo->OpenPopup({5, 5}, true);
    ASSERT_TRUE(ListShown());
    combo.reset();
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    Pump();
    inEditor.reset();
    owner->Close();
}

// An owner that builds its own list sets it right after the constructor.
TEST_F(ComboBoxTest, AnOwnersListIsSetOnThePopupHost)
{
    UI::ComboBox own {&frame, nullptr, "Own", "", &param, 0xFF102030u, UI::ComboBox::kOwnPopup};
    EXPECT_EQ(own.GetPopup(), nullptr);
    EXPECT_EQ(own.GetBorderColor(), 0xFF102030u);
    EXPECT_TRUE(own.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft))); // nothing to open yet
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    auto* list = new UI::SimpleComboBoxPopup(own.GetPopupHost(), &own);
    own.SetPopup(list);
    EXPECT_EQ(list->GetParent(), own.GetPopupScrollView());
    EXPECT_TRUE(own.OnKeyDown(Key::kKeypadEnter, 0, 1));
    ASSERT_TRUE(list->IsOpen());
    list->OnKeyDown(Key::kDown, 0, 1);
    list->OnKeyDown(Key::kKeypadEnter, 0, 1);
    EXPECT_EQ(param.GetValue(), 2u);
    EXPECT_FALSE(list->IsOpen());
}

TEST_F(ComboBoxTest, ArrowKeysGoRoundTheItems)
{
    struct Case {
        std::optional<unsigned> from;
        int key;
        unsigned to;
    } cases[] = {
        {3, Key::kDown, 0},          {std::nullopt, Key::kDown, 0}, {0, Key::kUp, 3},
        {std::nullopt, Key::kUp, 0}, {1, Key::kRight, 2},           {1, Key::kLeft, 0},
    };
    UI::ComboBox loose {&frame, nullptr, "Loose", "", static_cast<Controller::EnumParam*>(nullptr)};
    loose.SetItemLabels(Waves());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key * 10 + static_cast<int>(c.from.value_or(9)));
        loose.Select(c.from);
        EXPECT_TRUE(loose.OnKeyDown(c.key, 0, 1));
        EXPECT_EQ(loose.GetSelection(), std::optional<unsigned>(c.to));
    }
    EXPECT_FALSE(loose.OnKeyDown('A', 0, 1));
    EXPECT_FALSE(loose.OnKeyDown(Key::kPageDown, 0, 1));
    UI::ComboBox empty {&frame, nullptr, "Empty", "", static_cast<Controller::EnumParam*>(nullptr)};
    EXPECT_TRUE(empty.OnKeyDown(Key::kDown, 0, 1));
    EXPECT_FALSE(empty.GetSelection());
    // On the bound combo box each step is a choice with its signals.
    combo->OnKeyDown(Key::kDown, 0, 1);
    EXPECT_EQ(param.GetValue(), 2u);
    EXPECT_EQ(events, (std::vector<std::string> {"about", "chosen 2", "done"}));
}

TEST_F(ComboBoxTest, TheOpenListsKeysMoveTheHighlightRoundEnterChoosesEscapeCloses)
{
    int highlights = 0;
    Popup().HighlightChanged.connect([&] { ++highlights; });
    // Keypad Enter opens from the keyboard: no capture.
    EXPECT_TRUE(combo->OnKeyDown(Key::kKeypadEnter, 0, 1));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(combo->GetPopupHost()->GetFrame()->GetFocusWindow(), &Popup());
    const struct {
        int key;
        unsigned to;
    } steps[] = {{Key::kDown, 2}, {Key::kDown, 3}, {Key::kDown, 0}, {Key::kLeft, 3}, {Key::kRight, 0}};
    for (const auto& step : steps) {
        EXPECT_TRUE(Popup().OnKeyDown(step.key, 0, 1));
        EXPECT_EQ(Popup().GetHighlight(), std::optional<unsigned>(step.to));
    }
    EXPECT_EQ(highlights, 5);
    // Keys that reach the combo box while its list is open are the list's.
    EXPECT_TRUE(combo->OnKeyDown(Key::kDown, 0, 1));
    EXPECT_EQ(Popup().GetHighlight(), std::optional<unsigned>(1));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
    EXPECT_TRUE(combo->OnKeyDown(Key::kUp, 0, 1));
    EXPECT_EQ(highlights, 7);
    EXPECT_FALSE(Popup().OnKeyDown('A', 0, 1));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Popup().OnKeyDown(13, 0, 1));
    EXPECT_EQ(param.GetValue(), 0u);
    EXPECT_FALSE(Popup().IsOpen());
    Pump();
    combo->OnKeyDown(Key::kKeypadEnter, 0, 1);
    Popup().OnKeyDown(Key::kDown, 0, 1);
    EXPECT_TRUE(Popup().OnKeyDown(27, 0, 1));
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_EQ(param.GetValue(), 0u);
    EXPECT_EQ(frame.GetFocusWindow(), combo.get());
}

TEST_F(ComboBoxTest, ALongListIsCappedScrollsAndReportsRowsAtTheRowHeight)
{
    std::vector<String> labels;
    for (int i = 0; i < 20; ++i)
        labels.push_back(String("Item %1").ArgInt(i));
    combo->SetItemLabels(labels);
    combo->SetSize(100, 17);
    combo->OpenPopup({5, 5}, false);
    const UI::ScrollView& view = *combo->GetPopupScrollView();
    ASSERT_TRUE(view.GetVerticalBar()->IsVisible());
    EXPECT_EQ(view.Height(), 150);
    EXPECT_EQ(view.GetContentSize().height, 20 * 17);
    EXPECT_EQ(combo->GetPopupHost()->GetWindowRect().Height(), 150);
    const int w = Popup().Width();
    const int s = view.GetVerticalBar()->Width();
    EXPECT_EQ(w, view.Width());
    EXPECT_EQ(Popup().GetItemRect(2), (Rect {1, w - s - 2, 35, 51}));
    // The bar and one more margin widen the list beyond its widest label.
    EXPECT_EQ(w, std::max(100, font->GetStringWidth("Item 10") + 2 * 4 + s + 4));
    // Rows are found at the row height.
    EXPECT_EQ(Popup().ItemAt({5, 35}), std::optional<unsigned>(2));
    EXPECT_EQ(Popup().ItemAt({5, 0}), std::nullopt);
    EXPECT_EQ(Popup().ItemAt({5, 20 * 17}), std::nullopt);
}

TEST_F(ComboBoxTest, TheListOpensBelowOrAboveWithinTheWorkArea)
{
    windows->SetWorkArea({0, 799, 0, 599});
    struct Case {
        int comboTop;
        int listTop;
    } cases[] = {
        {100, 100 + 21},
        // Four rows of 20 below 520 would end at 621: the list's bottom row meets the top row.
        {520, 520 + 1 - 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comboTop);
        combo->SetPosition(30, c.comboTop);
        combo->OpenPopup({5, 5}, false);
        const Rect list = combo->GetPopupHost()->GetWindowRect();
        EXPECT_EQ(list.top, c.listTop);
        EXPECT_EQ(list.left, 30);
        EXPECT_EQ(list.Height(), 80);
        Popup().Close();
        Pump();
    }
}

TEST_F(ComboBoxTest, AltPressChoosesTheDefaultItemOnlyWhenItDiffers)
{
    EXPECT_EQ(combo->GetDefaultItem(), std::optional<unsigned>(1));
    combo->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_TRUE(events.empty()); // showing the default already
    EXPECT_FALSE(Popup().IsOpen());
    combo->Select(3u);
    combo->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_EQ(param.GetValue(), 1u);
    EXPECT_EQ(events, (std::vector<std::string> {"about", "chosen 1", "done"}));
    // The default item of a range that starts above 0 is the default value's item.
    CountingParam shifted {4, 3, 5};
    auto box = Make(&shifted);
    EXPECT_EQ(box->GetDefaultItem(), std::optional<unsigned>(1));
    box->Select(2u);
    box->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_EQ(shifted.GetValue(), 4u);
}

TEST_F(ComboBoxTest, SelectByLabelAndTheChoosingGuard)
{
    EXPECT_TRUE(combo->SelectByLabel("IANG"));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(2));
    EXPECT_FALSE(combo->SelectByLabel("Noise"));
    combo->SetItemLabels({"", "Saw Up", "saw down"});
    EXPECT_TRUE(combo->SelectByLabel("SAW D"));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(2));
    // From the combo box's own handlers nothing more is chosen.
    events.clear();
    bool answered = false;
    combo->ItemChosen.connect([&](unsigned) {
        combo->ChooseItem(0);
        answered = combo->SelectByLabel("up");
    });
    combo->ChooseItem(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
    EXPECT_EQ(events, (std::vector<std::string> {"about", "chosen 1", "done"}));
    // Past the items: ignored.
    combo->ChooseItem(3);
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
}

TEST_F(ComboBoxTest, WithoutAParameterItShowsItsSelectionAndWritesNothing)
{
    UI::SimpleComboBox plain {&frame, nullptr, "Plain", "", nullptr};
    Controller::EnumParam* own = plain.GetController();
    const unsigned before = own->GetValue();
    plain.SetItemLabels(Waves());
    plain.ChooseItem(2);
    EXPECT_EQ(plain.GetDisplayedText(), String("Triangle"));
    EXPECT_EQ(own->GetValue(), before);
    plain.Select(std::nullopt);
    EXPECT_EQ(plain.GetDisplayedText(), String());
    plain.SetPlaceholder("Choose");
    EXPECT_EQ(plain.GetDisplayedText(), String("Choose"));
    plain.SetItemColours({1u, 2u});
    EXPECT_TRUE(plain.GetItemColours().empty());
    plain.ClearItems();
    EXPECT_EQ(plain.GetDisplayedText(), String());
    EXPECT_EQ(plain.GetWidestItemWidth(), 0);
}

TEST_F(ComboBoxTest, TheLabelStandsBesideAboveOrBelow)
{
    UI::Window parent {&frame, nullptr, "Parent"};
    parent.SetBounds(0, 0, 400, 200);
    UI::ComboBox labelled {&frame, &parent, "Filter", "Type", static_cast<Controller::EnumParam*>(nullptr)};
    UI::Text* label = labelled.GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), &parent);
    EXPECT_EQ(label->GetName(), String("Filter Label Text"));
    EXPECT_EQ(label->GetOwner(), &labelled);
    EXPECT_EQ(labelled.GetLabel(), String("Type"));
    labelled.SetBounds(100, 50, 120, 20);
    const int lw = label->Width(), lh = label->Height();
    struct Case {
        bool above, below, centred;
        Point at;
    } cases[] = {
        {false, false, false, {100 - 3 - lw, 50 + (20 - lh + 1) / 2}},
        {true, false, false, {100, 50 - 3 - lh}},
        {false, true, true, {100 + (120 - lw) / 2, 69 + 1}},
    };
    for (const Case& c : cases) {
        labelled.SetLabelPlacement(c.above, c.below, c.centred);
        EXPECT_EQ((Point {label->GetBounds().left, label->GetBounds().top}), c.at) << c.above << c.below;
    }
    labelled.Hide();
    EXPECT_FALSE(label->IsVisible());
    labelled.SetProperty<String>("Label Text", "Mode");
    EXPECT_EQ(labelled.GetLabel(), String("Mode"));
}

TEST_F(ComboBoxTest, DrawsItsTextAndTheListsRows)
{
    TextFixture::Recorder recorder;
    combo->SetBorderColor(0x80102030u);
    combo->Draw(recorder);
    ASSERT_EQ(recorder.rects.size(), 1u);
    EXPECT_EQ(recorder.rects[0].rect, (Rect {0, 99, 0, 19}));
    EXPECT_EQ(recorder.rects[0].color, 0x80102030u);
    EXPECT_EQ(recorder.rects[0].alpha, 0x80u);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "Square");
    EXPECT_EQ(recorder.texts[0].at, (Point {4, (20 - font->GetLineHeight()) / 2}));
    EXPECT_EQ(recorder.texts[0].color, 0xFFFFFFFFu);

    combo->SetItemColours({0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u});
    combo->OpenPopup({5, 5}, false);
    TextFixture::Recorder list;
    list.SetSize({Popup().Width(), Popup().Height()});
    list.SetClipRect(Popup().LocalBounds());
    Popup().Draw(list);
    // Outline, fill, the highlight at the selection, then each row's swatch and outline.
    ASSERT_GE(list.rects.size(), 3u + 2 * 4);
    EXPECT_EQ(list.rects[2].rect, (Rect {0, Popup().Width() - 1, 20, 39}));
    EXPECT_EQ(list.rects[2].alpha, 255u);
    EXPECT_EQ(list.rects[3].rect, (Rect {3, 16, 3, 16}));
    EXPECT_EQ(list.rects[3].color, 0xFFE04040u);
    EXPECT_EQ(list.rects[4].rect, (Rect {2, 17, 2, 17}));
    ASSERT_EQ(list.texts.size(), 4u);
    EXPECT_EQ(list.texts[1].text, "Square");
    EXPECT_EQ(list.texts[1].at, (Point {4 + 20, (20 - font->GetLineHeight()) / 2 - 2 + 22}));
    // The swatches add one row height to the widest label, at least the combo box's width.
    EXPECT_EQ(Popup().Width(), std::max(100, font->GetStringWidth("Triangle") + 2 * 4 + 20));
}

TEST_F(ComboBoxTest, Screenshot)
{
    UI::SimpleComboBox presets {&frame, nullptr, "Presets", "", nullptr};
    std::vector<String> labels;
    for (int i = 0; i < 12; ++i)
        labels.push_back(String("Preset %1").ArgInt(i));
    presets.SetItemLabels(labels);
    presets.Select(4u);
    presets.OpenPopup({5, 5}, false);
    UI::ScrollView& view = *presets.GetPopupScrollView();
    ASSERT_TRUE(view.GetVerticalBar()->IsVisible());
    // The combo box and, one pixel below it, its list as their two windows show them.
    const auto render = [](UI::Window& window, int width, int height) {
        UI::MemoryDrawContext context("ComboBox surface");
        context.SetSize({width, height});
        context.SetClipRect({0, width - 1, 0, height - 1});
        context.DrawRect({0, width - 1, 0, height - 1}, 1, 0xFF303030u, 255);
        window.Draw(context);
        const uint32_t* pixels = context.GetSurface()->Pixels();
        std::vector<uint32_t> rows;
        for (int y = 0; y < height; ++y)
            rows.insert(rows.end(), pixels + y * context.GetSurface()->Stride(),
                        pixels + y * context.GetSurface()->Stride() + width);
        return rows;
    };
    const int w = view.Width();
    std::vector<uint32_t> shot = render(presets, w, 21);
    const std::vector<uint32_t> list = render(view, w, view.Height());
    shot.insert(shot.end(), list.begin(), list.end());
    const int h = 21 + view.Height();
    // The highlight on the selected row, the bar over the list's right edge.
    EXPECT_EQ(shot[(21 + 4 * 20 + 10) * w + 75] & 0xFFFFFFu, 0x888888u);
    EXPECT_NE(shot[(21 + 5) * w + w - 3] & 0xFFFFFFu, 0x222222u);
    EXPECT_NE(WriteScreenshotPng(shot, w, h, "combo-box.png"), "");
}

// A combo box on a panel of a shown editor window, and another widget on the panel, both
// recording the presses and releases that reach them; the user's clicks come through the window
// system at screen points.
struct ComboBoxOnAPanel : ComboBoxTest {
    struct Probe : UI::Window {
        using Window::Window;
        bool OnMouseDown(const UI::MouseEvent& event) override { return Note("down", event.position); }
        bool OnMouseUp(const UI::MouseEvent& event) override { return Note("up", event.position); }
        bool Note(const char* what, const Point& p)
        {
            log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
            return true;
        }
        std::vector<std::string> log;
    };
    ComboBoxOnAPanel()
    {
        owner->OpenAt(0, 0, "Editor", {0, 299, 0, 199}, false, true, {}, false);
        panel->SetBounds(0, 0, 300, 200);
        box->SetBounds(10, 10, 100, 20);
        other->SetBounds(200, 150, 50, 20);
    }
    ~ComboBoxOnAPanel() override
    {
        delete box; // its list's window before the editor's
        owner->Close();
    }
    void Click(Platform::Window::Point at)
    {
        using Platform::Window::DeviceEvent;
        windows->Script({DeviceEvent::MoveTo(at), DeviceEvent::Press(1), DeviceEvent::Release(1)});
        windows->PumpPending();
        Pump();
    }
    bool Open() const { return box->GetPopup()->IsOpen() && box->GetPopupHost()->GetNativeWindow() != 0; }

    std::unique_ptr<UI::Native::HostWindow> owner = platform.CreateHostWindow(&canvas, "Editor", nullptr, nullptr);
    Probe* panel = new Probe(owner->GetFrame(), nullptr, "Panel");
    UI::ComboBox* box = new UI::ComboBox(owner->GetFrame(), panel, "Mode", "", &param);
    Probe* other = new Probe(owner->GetFrame(), panel, "Other");
};

// The list opens below the combo box, its rows 20 high from screen y 31.
TEST_F(ComboBoxOnAPanel, TheClickThatClosesTheListReachesNothingUnderItOrBesideIt)
{
    const struct Case {
        const char* name;
        Platform::Window::Point at;
        unsigned selection;
        Probe* there; // what takes the next click there, once the list is gone
    } cases[] = {
        {"on the combo box", {20, 20}, 1, nullptr},
        {"on another widget", {210, 160}, 1, other},
        {"on row 2, over the panel", {20, 31 + 2 * 20 + 5}, 2, panel},
        {"on the panel beside the list", {150, 40}, 1, panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        param.SetValue(1);
        Click({20, 20});
        ASSERT_TRUE(Open());
        Click(c.at);
        EXPECT_FALSE(Open());
        EXPECT_EQ(box->GetSelection(), std::optional<unsigned>(c.selection));
        EXPECT_TRUE(panel->log.empty()) << panel->log.front();
        EXPECT_TRUE(other->log.empty()) << other->log.front();
        EXPECT_EQ(owner->GetFrame()->GetCaptureWindow(), nullptr);
        // Closed, the list lets the next click through to what lies there.
        if (c.there != nullptr) {
            Click(c.at);
            EXPECT_EQ(c.there->log.size(), 2u);
            EXPECT_FALSE(Open());
        }
        panel->log.clear();
        other->log.clear();
    }
}

// A press that reaches the list's window after it closed, before its close is handled.
TEST_F(ComboBoxTest, AClosedListChoosesNothing)
{
    combo->OpenPopup({5, 5}, false);
    Popup().Close();
    EXPECT_TRUE(Popup().OnMouseDown(TestMouse::Down({30, 3 * 20 + 5}, UI::MouseFlag::kLeft)));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
    EXPECT_TRUE(events.empty());
}

// Keys pressed by the user reach the open list through the window system.
TEST_F(ComboBoxOnAPanel, TheHighlightedRowOfALongListIsScrolledIntoView)
{
    // Unbound, so twenty items stand.
    box->Hide();
    auto list = std::make_unique<UI::ComboBox>(owner->GetFrame(), panel, "Long", "",
                                               static_cast<Controller::EnumParam*>(nullptr));
    list->SetBounds(10, 10, 100, 20);
    std::vector<String> labels;
    for (int i = 0; i < 20; ++i)
        labels.push_back(String("Item %1").ArgInt(i));
    list->SetItemLabels(labels);
    list->Select(12u);
    Click({20, 20});
    ASSERT_TRUE(list->GetPopup()->IsOpen());
    const UI::ScrollView& view = *list->GetPopupScrollView();
    ASSERT_EQ(view.Height(), 150);
    const auto shown = [&](unsigned row) {
        const int top = 20 * static_cast<int>(row) - view.GetScrollPosition().y;
        // The view's last position stops one pixel short of the content's end.
        return top >= 0 && top + 19 <= view.Height();
    };
    EXPECT_TRUE(shown(12)) << "the selection, as the list opens";
    using Platform::Window::DeviceEvent;
    const struct Step {
        uint32_t key;
        int presses;
        unsigned highlight;
    } steps[] = {
        {Platform::Window::VK_DOWN, 7, 19},
        {Platform::Window::VK_DOWN, 1, 0}, // round to the top
        {Platform::Window::VK_UP, 1, 19},
    };
    for (const Step& step : steps) {
        for (int i = 0; i < step.presses; ++i)
            windows->Script({DeviceEvent::KeyDown(step.key, {}, true), DeviceEvent::KeyUp(step.key, true)});
        windows->PumpPending();
        ASSERT_EQ(list->GetPopup()->GetHighlight(), std::optional<unsigned>(step.highlight));
        EXPECT_TRUE(shown(step.highlight)) << step.highlight << " at " << view.GetScrollPosition().y;
    }
}

} // namespace

// The editor's caption stays active while its list has the keys; when another window of the
// program takes them, the list closes and the editor's caption goes inactive with it.
TEST_F(ComboBoxOnAPanel, TheEditorsCaptionStaysActiveWhileItsListIsOpen)
{
    const auto captionActive = [this](const UI::Native::HostWindow& host) {
        return windows->IsCaptionActive(host.GetNativeWindow());
    };
    windows->ShowWindow(owner->GetNativeWindow(), true, true);
    ASSERT_TRUE(captionActive(*owner));
    Click({20, 20});
    ASSERT_TRUE(Open());
    ASSERT_EQ(windows->GetActiveWindow(), box->GetPopupHost()->GetNativeWindow());
    EXPECT_TRUE(captionActive(*owner));
    EXPECT_TRUE(captionActive(*box->GetPopupHost()));

    auto tool = platform.CreateHostWindow(&canvas, "Tool", nullptr, nullptr);
    tool->OpenAt(0, 0, "Tool", {400, 499, 0, 99}, false, true, {}, false);
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(captionActive(*owner));
    EXPECT_TRUE(captionActive(*tool));
    tool->Close();
}
