/*
 * Checks a skinned combo box: its layout per style, its stepping and readout, its drop-down list
 * and the commands it sends. Most tests place a five-item box in a plain frame and call it
 * directly or click through the frame, then read the selection, rectangles, drawn texts or pixels.
 * The last two tests need a real list window, so they open the box on a host window and feed it
 * scripted pointer, wheel and key events. Posted messages have to be drained after the events,
 * because closing the list happens through them.
 */
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/plugin/ProductWidgetTypes.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "kvbase/util/params/EnumParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Font.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include "WidgetFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Combo = UI::VeskProperComboBox;
using Popup = UI::VeskProperComboBoxPopup;

// Backgrounds are red and arrows green, so a single pixel tells whether an arrow was drawn over
// the box.
constexpr uint32_t kRed = 0xFFC02020u, kGreen = 0xFF20C020u;
// The tests lean on this order: "Triangle", the longest, sits at index 4, which is also where a
// step back from 0 ends up.
constexpr const char* kFive[] = {"Sine", "Saw", "Square", "Noise", "Triangle"};

struct ComboBoxTest : WidgetFixture {
    ComboBoxTest()
    {
        PutSolid("UI/png/Skin/ComboBox/ComboBox_Background_FX.png", 100, 20, kRed);
        PutSolid("UI/png/Skin/ComboBox/ComboBox_Background.png", 100, 22, kRed);
        PutSolid("UI/png/Skin/ComboBox/ComboBox_Background_FX_Arrow.png", 8, 7, kGreen);
        PutSolid("UI/png/Skin/Buttons/button_off.png", 57, 25, kRed);
        PutSolid("UI/png/Skin/ComboBox/arrow_prev_up.png", 8, 7, kGreen);
        PutSolid("UI/png/Skin/ComboBox/arrow_next_up.png", 8, 7, kGreen);
        // Adds the product's creators to the canvas, through which "Combo Box" can be created by
        // name below.
        RegisterWidgetTypes(canvas);
        root.SetBounds(0, 0, 400, 300);
        // One handler serves both commands and writes them to a single list, so a test can compare
        // the context requests and the undo steps, their order included, in one go.
        for (const char* name : {Combo::kContextCommand, UI::kAddToUndoStack})
            canvas.GetCommandManager()
                .Register(name, String(), true)
                .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                    handled = true;
                    // The class of the invocation tells its payload: a plain string for a context
                    // request, a label for an undo step. An entry reads like "Add to Undo Stack
                    // [Band: High]", and an empty payload still shows as "[]".
                    if (auto* text = dynamic_cast<const Command::CommandInvocationString*>(&invocation))
                        sent.push_back(std::string(invocation.name.CStr()) + " [" + text->argument.CStr() + "]");
                    else if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                        sent.push_back(std::string(invocation.name.CStr()) + " [" + undo->label.CStr() + "]");
                });
    }
    Combo& Make(int style = Combo::Normal, const char* label = "Wave")
    {
        // The cast picks the constructor that takes a parameter; there is another that takes a key
        // path. With a null parameter the box keeps its selection to itself.
        auto* combo = new Combo(&frame, &root, "Wave", label, static_cast<Controller::EnumParam*>(nullptr), style, 5,
                                kFive);
        // Keeps the height that the style chose and fixes only the place and the width. The
        // coordinates in the tests count from this box at (100, 50), 100 wide.
        combo->SetBounds(100, 50, 100, combo->Height());
        return *combo;
    }

    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> sent;
};

TEST_F(ComboBoxTest, ALayoutComboBoxIsAPlainNormalBoxWithAHiddenOverlayAndTheProductList)
{
    auto* combo = dynamic_cast<Combo*>(canvas.GetWindowFactory().Create("Combo Box", &frame, &root, "Rate"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetStyle(), Combo::Normal);
    EXPECT_EQ(combo->Height(), 15);
    EXPECT_EQ(combo->GetItemCount(), 0u);
    EXPECT_EQ(combo->GetUndoPrefix(), String());
    UI::MIDIMapControl* overlay = combo->GetMIDIMapControl();
    ASSERT_NE(overlay, nullptr);
    // The overlay is a sibling of the box, not its child, and takes its name from the box.
    EXPECT_EQ(overlay->GetParent(), &root);
    EXPECT_EQ(overlay->GetName(), String("Rate MIDI Map Control"));
    EXPECT_FALSE(overlay->IsEnabled());
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_NE(dynamic_cast<UI::VeskProperComboBoxPopup*>(combo->GetPopup()), nullptr);

    // On a canvas without the product's creators the combo box makes its own list.
    UI::Canvas bare {"Bare", 0, 0, String(), "UI/Layout"};
    UI::Frame bareFrame(&bare);
    // Declared after its canvas and frame, so it is destroyed before both of them.
    Combo own(&bareFrame, nullptr, "Own");
    EXPECT_NE(dynamic_cast<UI::VeskProperComboBoxPopup*>(own.GetPopup()), nullptr);
}

TEST_F(ComboBoxTest, StylesSetTheHeightTheLabelPlaceAndTheStepButtons)
{
    Combo& combo = Make();
    UI::Text* label = combo.GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetBounds().right, 100 - 5); // its right edge 4 pixels clear of the box
    // Sets the style by its name, which must move the existing label and resize the box without a
    // new one being made.
    ASSERT_TRUE(
        canvas.GetPropertySerializer().DeserializeProperty(combo, Combo::kStyleTypeName, Combo::kStyleTypeName, "FX"));
    EXPECT_EQ(combo.Height(), 20);
    EXPECT_EQ(label->GetBounds().top, combo.GetBounds().bottom); // below, one pixel up
    EXPECT_EQ(label->GetBounds().left, 100 + (100 - label->Width()) / 2);
    combo.SetSelection(1);
    const Painted fx(combo);
    fx.Save("product-combo-box-fx.png");
    // The two probes tell the layers apart: (1, 1) is bare background, while (7, 5) lies in the
    // arrow, which covers x = 6 to 13 and y = 4 to 10.
    EXPECT_EQ(fx.At(1, 1), kRed);
    EXPECT_EQ(fx.At(7, 5), kGreen); // the style arrow at (6, 4)

    Combo& popup = Make(Combo::Popup);
    ASSERT_NE(popup.GetUpButton(), nullptr);
    ASSERT_NE(popup.GetDownButton(), nullptr);
    EXPECT_EQ(popup.GetUpButton()->GetName(), String("Wave Up Arrow"));
    EXPECT_EQ(popup.GetUpButton()->GetStyle(), UI::VeskProperPushButton::DropDownArrowUp);
    EXPECT_EQ(popup.GetUpButton()->Width(), 8);
    // The box covers x = 100 to 199, so a button starting at 198 and 8 wide overlaps its last two
    // columns and stands out to the right.
    EXPECT_EQ(popup.GetUpButton()->GetBounds().left, 100 + 98);
    // 25 is the height of this style, so the lower button starts at y = 61.
    EXPECT_EQ(popup.GetDownButton()->GetBounds().top, 50 + 25 - 14);
    popup.SetSelection(0);
    // The root sits at (0, 0), so the button's bounds can serve as frame coordinates. The click
    // goes through the frame's routing and moves the selection from 0 to 1.
    Click({popup.GetDownButton()->GetBounds().left + 2, popup.GetDownButton()->GetBounds().top + 2});
    EXPECT_EQ(popup.GetSelection(), std::optional<unsigned>(1u));
}

TEST_F(ComboBoxTest, StepsWrapRoundAndFollowTheDirectionFlag)
{
    // With the flag set, up goes to the item before: 2 gives 1, and 0 wraps to 4; down from 4
    // wraps to 0. With it cleared the two directions swap, so up from 2 gives 3 and down from 0
    // gives 4.
    const struct {
        unsigned from;
        bool up, downStepsForward;
        unsigned to;
    } cases[] = {
        {0, true, true, 4}, {4, false, true, 0}, {2, true, true, 1}, {2, true, false, 3}, {0, false, false, 4}};
    Combo& combo = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : " down") << c.downStepsForward);
        combo.SetSelection(c.from);
        // The arrows themselves stay off here: stepping works without them, and the direction flag
        // counts all the same.
        combo.SetStepArrows(false, c.downStepsForward);
        c.up ? combo.StepUp() : combo.StepDown();
        EXPECT_EQ(combo.GetSelection(), std::optional<unsigned>(c.to));
    }
    // With no items there is nothing to wrap round to, and the selection stays empty.
    Combo empty(&frame, &root, "Empty");
    empty.StepUp();
    EXPECT_EQ(empty.GetSelection(), std::nullopt);
}

TEST_F(ComboBoxTest, StepArrowsStepOnAReleaseInsideTheirHitAreaOnly)
{
    Combo& combo = Make();
    combo.SetStepArrows(true, true);
    // Lays out the arrows that were just turned on, before their rectangle is read.
    combo.Relayout();
    combo.SetSelection(2);
    // The rectangle is relative to the box, so the box's place, (100, 50), is added to reach a
    // frame point.
    const UI::Rect next = combo.GetNextArrowRect();
    const UI::Point onNext {100 + next.left + 1, 50 + next.bottom + 2}; // the hit area reaches 2 below
    Click(onNext);
    EXPECT_EQ(combo.GetSelection(), std::optional<unsigned>(3u));
    Press(onNext);
    // (10, 10) lies outside the box. Letting go there cancels the step, but the mouse capture
    // taken by the press must still be given up.
    Release({10, 10});
    EXPECT_EQ(combo.GetSelection(), std::optional<unsigned>(3u));
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    // Preferred widths: the widest item in font 0 plus 52, and 8 more with the arrows.
    const std::shared_ptr<UI::Font> font = canvas.GetFont(0u, true);
    EXPECT_EQ(combo.GetPreferredWidth(), font->GetStringWidth("Triangle") + 52 + 8);
    // Measures the selected item, "Noise" at index 3 after the one step that counted, instead of
    // the widest one.
    EXPECT_EQ(combo.GetSelectionWidth(), font->GetStringWidth("Noise") + 52 + 8);
    combo.SetStepArrows(false, true);
    EXPECT_EQ(combo.GetPreferredWidth(), font->GetStringWidth("Triangle") + 52);
}

TEST_F(ComboBoxTest, ElidingKeepsOnlyTextStrictlyNarrowerThanTheWidth)
{
    Combo& combo = Make();
    const std::shared_ptr<UI::Font> font = canvas.GetFont(10u, true);
    const int exact = font->GetStringWidth("Square");
    // A text exactly as wide as the limit is shortened already; it takes one pixel more to keep it
    // whole.
    EXPECT_EQ(Combo::Elide(combo, "Square", exact + 1, 10), String("Square"));
    const String elided = Combo::Elide(combo, "Square", exact, 10);
    EXPECT_TRUE(elided.EndsWith("...")) << elided.CStr();
    EXPECT_LT(font->GetStringWidth(elided), exact);
    // Each of these characters is two bytes long in UTF-8. A cut by bytes could leave half a
    // character in front of the dots.
    EXPECT_EQ(Combo::Elide(combo, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", font->GetStringWidth("\xC3\xA9...") + 1, 10),
              String("\xC3\xA9...")); // whole characters

    combo.SetReadoutTextOverride(String("A sample name far too long to fit"));
    ASSERT_TRUE(combo.GetElidedOverride());
    EXPECT_TRUE(combo.GetElidedOverride()->EndsWith("..."));
    // 24 of the 100 pixels are not available to the text, so it has to end up narrower than 76.
    EXPECT_LT(font->GetStringWidth(*combo.GetElidedOverride()), 100 - 24);
    const DrawnTexts drawn(combo);
    ASSERT_EQ(drawn.recorder.texts.size(), 1u);
    EXPECT_EQ(drawn.recorder.texts[0].text, combo.GetElidedOverride()->CStr());
    combo.SetReadoutTextOverride(std::nullopt);
    EXPECT_FALSE(combo.GetElidedOverride());
}

// The readout is shortened to the room it is drawn in: after the style's offset and left of the
// arrows, so the clip never cuts its last glyph; a text with room to spare is drawn whole, moved
// left of the centre where centred it would run under the arrows ("Extended Log", "4 samples" and
// "+/- 2 oct" in the options were cut short in boxes they fit).
TEST_F(ComboBoxTest, TheReadoutEndsInsideItsRoomInEveryStyle)
{
    const std::shared_ptr<UI::Font> font = canvas.GetFont(10u, true);
    // The text plus 20 pixels: enough for the whole word in all the styles but Popup, as the last
    // check of the loop states.
    const int fits = font->GetStringWidth("Triangle") + 20;
    for (int style : {Combo::Normal, Combo::Popup, Combo::Freestanding, Combo::FX, Combo::Screen}) {
        SCOPED_TRACE(style);
        // One width too small for certain checks of the whole word, one that just fits and one
        // with plenty of room.
        for (int width : {60, fits, 200}) {
            Combo& combo = Make(style);
            combo.SetBounds(100, 50, width, combo.Height());
            combo.ChooseItem(4); // "Triangle"
            const DrawnTexts drawn(combo);
            ASSERT_FALSE(drawn.recorder.texts.empty());
            // The readout is taken as the last text drawn, so any text that a style draws before
            // it does not disturb the check.
            const auto& readout = drawn.recorder.texts.back();
            const UI::Rect area = combo.GetButtonArea();
            // The last pixel the readout may use. Screen and FX let it run to the end of the box,
            // width - 1; in the other styles it has to stop one pixel before the button area.
            const int right = style == Combo::Screen || style == Combo::FX ? width - 1 : area.left - 1;
            EXPECT_GE(readout.at.x, 0) << width;
            // The end is inclusive: a text at x = 10 that is 30 wide ends at pixel 39, hence the -
            // 1.
            EXPECT_LE(readout.at.x + font->GetStringWidth(String(readout.text.c_str())) - 1, right) << width;
            if (width == 200 || (width == fits && style != Combo::Popup)) {
                EXPECT_EQ(readout.text, "Triangle") << width;
            }
            // Each round makes a new box at the same place, so the old one is removed first.
            delete &combo;
        }
    }
}

TEST_F(ComboBoxTest, TheRightClickSendsTheContextRequestWithTheKeyPathAndAChoiceAnUndoStep)
{
    Combo keyed(&frame, &root, "Keyed", "", String("dsp.Vesk Element.Wave"));
    keyed.SetBounds(0, 100, 100, 15);
    // Moves the second box down, out of the way: the click at y = 105 falls in the keyed box, rows
    // 100 to 114, and the one at 205 in this box, rows 200 to 214.
    Make().SetBounds(0, 200, 100, 15);
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, {10, 105}));
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, {10, 205}));
    EXPECT_EQ(sent,
              (std::vector<std::string> {"Execute Knob Context [dsp.Vesk Element.Wave]", "Execute Knob Context []"}));
    // The label is empty, and the prefix for undo steps is the window's name.
    EXPECT_EQ(keyed.GetUndoPrefix(), String("Keyed"));

    // Drops the two context requests, so that the undo step can be compared on its own.
    sent.clear();
    // Declared before the box bound to it, so that it outlives the box.
    Controller::EnumParamMemory param(0, 0, 2, {"Low", "Mid", "High"});
    Combo bound(&frame, &root, "Band", "", &param);
    bound.ChooseItem(2);
    EXPECT_EQ(param.GetValue(), 2u);
    // Choosing an item writes the parameter and sends one step, made of the prefix and the item's
    // own text.
    EXPECT_EQ(sent, (std::vector<std::string> {"Add to Undo Stack [Band: High]"}));
}

TEST_F(ComboBoxTest, TheListHasEighteenPixelRowsUnderTheBox)
{
    Combo& combo = Make();
    auto* popup = dynamic_cast<UI::VeskProperComboBoxPopup*>(combo.GetPopup());
    ASSERT_NE(popup, nullptr);
    // The list is 8 pixels narrower than the box, and five rows of 18 pixels make the height of
    // 90.
    EXPECT_EQ(popup->GetPreferredSize().width, 92);
    EXPECT_EQ(popup->GetPreferredSize().height, 90);
    EXPECT_EQ(popup->GetPopupOffset().x, 2);
    // The list starts 10 pixels below the top of a 15 pixel box and so covers its last five rows.
    EXPECT_EQ(popup->GetPopupOffset().y, 15 - 5);
    popup->SetBounds(0, 0, 92, 90);
    // Row 1 spans y = 18 to 35 and row 2 starts at 36, so these two points sit on either side of
    // the border. y = 95 is past the last row, which ends at 89.
    EXPECT_EQ(popup->ItemAt({10, 35}), std::optional<unsigned>(1u));
    EXPECT_EQ(popup->ItemAt({10, 36}), std::optional<unsigned>(2u));
    EXPECT_EQ(popup->ItemAt({10, 95}), std::nullopt);
    const UI::Rect row = popup->GetItemRect(2);
    // Left of the scroll bar while it shows.
    const UI::ScrollBar* bar = combo.GetPopupScrollView()->GetVerticalBar();
    // A visible scroll bar takes one pixel less than its width from the row.
    const int barShown = bar != nullptr && bar->IsVisible() ? bar->Width() - 1 : 0;
    // Row 2 runs from 2 * 18 = 36 to 53. Sideways it keeps 4 pixels clear at each end of the 92:
    // from 4 to 87.
    EXPECT_EQ(std::vector<int>({row.left, row.right, row.top, row.bottom}),
              std::vector<int>({4, 87 - barShown, 36, 53}));
    popup->HoverAtPoint({10, 40});
    EXPECT_EQ(popup->GetHighlight(), std::optional<unsigned>(2u));
    popup->HoverAtPoint({10, 200}); // over no row: kept
    EXPECT_EQ(popup->GetHighlight(), std::optional<unsigned>(2u));
}

TEST_F(ComboBoxTest, WhileLearningTheReadoutArrowAndLabelGiveWayToTheOverlay)
{
    Combo& combo = Make(Combo::FX);
    combo.SetSelection(0);
    UI::MIDIMapControl& overlay = *combo.GetMIDIMapControl();
    // Learning on comes first and off second, so the second round also proves that the label, the
    // readout and the arrow come back.
    for (const bool learning : {true, false}) {
        SCOPED_TRACE(learning);
        overlay.SetEnabled(learning);
        // The signal is raised by hand after the state has changed, because the box reads the new
        // state when it is told.
        overlay.learnModeChanged();
        EXPECT_EQ(combo.GetLabelWindow()->IsVisible(), !learning);
        EXPECT_EQ(DrawnTexts(combo).recorder.texts.size(), learning ? 0u : 1u);
        EXPECT_EQ(Painted(combo).At(7, 5), learning ? kRed : kGreen);
    }
    // The overlay asks the box where to put its text: the answer is the label's font, text and
    // absolute position, and false for a box without a label.
    unsigned font = 0;
    String text;
    UI::Point at;
    ASSERT_TRUE(combo.GetReadoutInfo(font, text, at));
    EXPECT_EQ(font, 10u);
    EXPECT_EQ(text, String("Wave"));
    EXPECT_EQ(at.x, combo.GetLabelWindow()->GetAbsolutePosition().x);
    Combo unlabelled(&frame, &root, "Bare");
    EXPECT_FALSE(unlabelled.GetReadoutInfo(font, text, at));
}

// A combo box that counts its drawings.
struct CountingCombo : Combo {
    using Combo::Combo;
    void Draw(UI::DrawContext& context) override
    {
        ++draws;
        Combo::Draw(context);
    }
    int draws = 0;
};

// A combo box of twenty items on an editor's window of the window system, its list in a window of
// its own; the user's pointer and wheel come through the window system at screen points.
struct ComboBoxOnAWindow : ComboBoxTest {
    ComboBoxOnAWindow()
    {
        // The rectangle lists left, right, top and bottom with inclusive ends, so the window is
        // 300 by 200 like the panel.
        owner->OpenAt(0, 0, "Editor", {0, 299, 0, 199}, false, true, {}, false);
        owner->GetFrame()->SetPaintEnabled(true);
        panel->SetBounds(0, 0, 300, 200);
        static const char* const kLabels[] = {"Item 0",  "Item 1",  "Item 2",  "Item 3",  "Item 4",
                                              "Item 5",  "Item 6",  "Item 7",  "Item 8",  "Item 9",
                                              "Item 10", "Item 11", "Item 12", "Item 13", "Item 14",
                                              "Item 15", "Item 16", "Item 17", "Item 18", "Item 19"};
        box = new CountingCombo(owner->GetFrame(), panel, "Long", "", static_cast<Controller::EnumParam*>(nullptr),
                                Combo::Normal, 20, kLabels);
        // The box covers x = 10 to 109 from y = 10 down, so the point (50, 15) in the tests hits
        // it.
        box->SetBounds(10, 10, 100, box->Height());
    }
    ~ComboBoxOnAWindow() override
    {
        delete box; // its list's window before the editor's
        owner->Close();
    }
    // Scripts all the events in order, pumps them, and then empties the message queue. Returning
    // earlier would leave the list looking open after the event that closes it.
    void Run(const std::vector<Platform::Window::DeviceEvent>& events)
    {
        for (const Platform::Window::DeviceEvent& event : events)
            windows->Script({event});
        windows->PumpPending();
        // Then what those posted: the list's close among them.
        Platform::Window::Message message;
        while (windows->Peek(message, true))
            windows->Dispatch(message);
    }
    // Casts to a reference, so a list of another class throws here instead of passing on a null
    // pointer.
    UI::VeskProperComboBoxPopup& List() const { return dynamic_cast<UI::VeskProperComboBoxPopup&>(*box->GetPopup()); }
    // Asks for both signs of an open list: its own state and a native window behind its host.
    bool Open() const { return box->GetPopup()->IsOpen() && box->GetPopupHost()->GetNativeWindow() != 0; }
    // The list's top-left corner on the screen.
    UI::Point ListOrigin() const { return List().GetFrame()->GetScreenOrigin(); }

    // Has to stay ahead of the panel, whose initializer already uses this window's frame.
    std::unique_ptr<UI::Native::HostWindow> owner = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
        &canvas, "Editor", nullptr, nullptr);
    UI::Window* panel = new UI::Window(owner->GetFrame(), nullptr, "Panel");
    CountingCombo* box = nullptr;
};

// The pointer stays on the list while the wheel scrolls it: the row that comes under the pointer
// is the one highlighted, the one a click there would choose.
TEST_F(ComboBoxOnAWindow, AWheelTurnHighlightsTheRowThatComesUnderThePointer)
{
    using Platform::Window::DeviceEvent;
    Run({DeviceEvent::MoveTo({50, 15}), DeviceEvent::Press(1), DeviceEvent::Release(1)});
    ASSERT_TRUE(Open());
    const UI::ScrollView& view = *box->GetPopupScrollView();
    // If all twenty rows were in view the wheel would have nothing to scroll and the test would
    // prove nothing.
    ASSERT_TRUE(view.GetVerticalBar()->IsVisible());
    const UI::Point origin = ListOrigin();
    // The list's rows in the list's frame, as it is scrolled now.
    const auto rowTop = [&] { return origin.y + List().GetAbsolutePosition().y; };
    // The middle of row 2: two rows of 18 pixels plus 9, so 45 pixels below the top of the rows.
    const int pointerX = origin.x + 30, pointerY = rowTop() + 2 * Popup::kRowHeight + 9;
    Run({DeviceEvent::MoveTo({pointerX, pointerY})});
    ASSERT_EQ(List().GetHighlight(), std::optional<unsigned>(2u));

    // No pointer move follows the wheel, so the highlight can only change because of the scrolling
    // itself.
    Run({DeviceEvent::Wheel(-120)});
    ASSERT_GE(view.GetScrollPosition().y, Popup::kRowHeight) << "the wheel scrolls the list by at least a row";
    // rowTop() is read again and has moved up by the scrolled distance. Scrolled by 54 pixels, for
    // example, the pointer would be 54 + 45 = 99 pixels down, which is row 99 / 18 = 5.
    const auto under = unsigned((pointerY - rowTop()) / Popup::kRowHeight);
    EXPECT_EQ(List().GetHighlight(), std::optional<unsigned>(under));
}

// The box draws its outline in the open list's colour: however the list closes, the box is
// drawn again.
TEST_F(ComboBoxOnAWindow, TheBoxIsDrawnAgainWhenItsListCloses)
{
    using Platform::Window::DeviceEvent;
    const struct Case {
        const char* how;
        std::vector<DeviceEvent> close;
    } cases[] = {
        {"a press outside the list", {DeviceEvent::MoveTo({250, 150}), DeviceEvent::Press(1), DeviceEvent::Release(1)}},
        {"Escape",
         {DeviceEvent::KeyDown(Platform::Window::VK_ESCAPE), DeviceEvent::KeyUp(Platform::Window::VK_ESCAPE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Opens the list anew for each case, so the second round also shows that the box can be
        // opened again after a close.
        Run({DeviceEvent::MoveTo({50, 15}), DeviceEvent::Press(1), DeviceEvent::Release(1)});
        ASSERT_TRUE(Open());
        // Taken once the list is open, so that the drawings made by opening it do not count as the
        // one expected after the close.
        const int drawnOpen = box->draws;
        Run(c.close);
        ASSERT_FALSE(box->GetPopup()->IsOpen());
        EXPECT_GT(box->draws, drawnOpen) << "the closed box is not drawn again";
    }
}

} // namespace
