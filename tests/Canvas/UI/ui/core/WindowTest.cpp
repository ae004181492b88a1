#include "ui/core/Window.h"

#include "Canvas/UI/support/PrintRect.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/AutomationPropertySink.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/LayoutFiles.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using UI::Point;
using UI::Rect;
using UI::Window;

// Records what the frame and the base call on it.
class Probe : public Window {
public:
    using Window::Window;

    void Draw(UI::DrawContext& context) override
    {
        ++draws;
        clipWhileDrawn = context.GetClipRect();
        originWhileDrawn = context.GetOrigin();
        drawingWindow = GetCanvas()->GetDrawingWindow();
        if (duringDraw)
            duringDraw();
        Window::Draw(context);
    }
    bool OnMouseDown(const UI::MouseEvent&) override
    {
        ++presses;
        return takesPresses;
    }
    void OnBoundsChanged() override { ++boundsChanges; }
    void OnColorChanged() override { ++colorChanges; }
    void OnChildRemoved(Window* child) override { removed.push_back(child); }

    std::function<void()> duringDraw;
    bool takesPresses = false;
    int presses = 0;
    int draws = 0;
    int boundsChanges = 0;
    int colorChanges = 0;
    Rect clipWhileDrawn;
    Point originWhileDrawn;
    Window* drawingWindow = nullptr;
    std::vector<Window*> removed;
};

constexpr UI::Native::NativeWindow kNative = 7;

struct WindowFixture : ::testing::Test, TestHive::Private {
    WindowFixture()
    {
        UI::Native::PlatformSupportFactory::Instance().SetFocus(kNative); // focus waits for the native window's
        frame.SetPaintEnabled(true);
        TakeDirty();
    }

    // The frame's merged dirty list; a paint empties it.
    std::vector<Rect> TakeDirty()
    {
        std::vector<Rect> rects = frame.GetDirtyRects();
        frame.Paint();
        return rects;
    }

    UI::Canvas canvas {"Test"};
    UI::MemoryDrawContext surface {"Test"};
    UI::Frame frame {&canvas, kNative, &surface, {}, {0, 999, 0, 999}};
    Probe* root = new Probe(&frame, nullptr, "Root");
    void TearDown() override
    {
        delete root;
        // The platform object outlives the test: leave its window where the next test expects it.
        UI::Native::PlatformSupportFactory::Instance().SetClientScreenOrigin(kNative, {0, 0});
    }
};

TEST_F(WindowFixture, ANewWindowIsOnePixelAtTheOriginAndOpaque)
{
    frame.SetColor(2, 0xFF336699u);
    Probe window(&frame, root, "New");
    EXPECT_EQ(window.GetBounds(), (Rect {0, 0, 0, 0}));
    EXPECT_EQ(window.Width(), 1);
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsEnabled());
    EXPECT_EQ(window.GetLayoutMode(), 3);
    for (uint8_t alpha :
         {window.GetAlpha(), window.GetSubtreeAlpha(), window.GetInheritedAlpha(), window.GetEffectiveAlpha()})
        EXPECT_EQ(alpha, 255);
    EXPECT_EQ(window.GetColor(), 0xFF336699u);
    EXPECT_EQ(window.GetColorProperty(), 0xFF336699u);
    std::vector<String> names;
    for (const auto& [name, entry] : window.GetProperties())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<String> {"Color", "ToolTip", "UndoPrefix", "UndoUnits"}));
    EXPECT_EQ(window.GetCursor(), UI::Cursor());
    EXPECT_EQ(root->GetChild("New"), &window);
}

TEST_F(WindowFixture, BoundsInvalidateOldAndNewPlaces)
{
    struct Case {
        const char* name;
        int x, y, width, height;
        std::vector<Rect> dirty;
        int boundsChanges;
    };
    const Case cases[] = {
        {"unchanged", 10, 10, 20, 10, {}, 0},
        {"disjoint move", 50, 10, 20, 10, {{10, 29, 10, 19}, {50, 69, 10, 19}}, 1},
        {"overlapping move", 15, 12, 20, 10, {{10, 34, 10, 21}}, 1},
        {"resize", 10, 10, 30, 10, {{10, 39, 10, 19}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe window(&frame, root, "W");
        window.SetBounds(10, 10, 20, 10);
        window.boundsChanges = 0;
        TakeDirty();
        window.SetBounds(c.x, c.y, c.width, c.height);
        EXPECT_EQ(TakeDirty(), c.dirty);
        EXPECT_EQ(window.boundsChanges, c.boundsChanges);
    }
}

TEST_F(WindowFixture, ExplicitSizesLockAgainstSetBounds)
{
    Probe window(&frame, root, "W");
    window.SetWidth(100);
    window.SetBounds(0, 0, 50, 20);
    EXPECT_EQ(window.Width(), 100);
    EXPECT_EQ(window.Height(), 20);
    window.SetSize(30, 40);
    window.SetBounds(5, 6, 1, 1);
    EXPECT_EQ(window.GetBounds(), (Rect {5, 34, 6, 45}));
    window.Resize({1, 1}); // goes through SetBounds: still locked
    EXPECT_EQ(window.Width(), 30);
    window.SetHeight(40); // same height: only locks
    EXPECT_EQ(window.Height(), 40);
}

TEST_F(WindowFixture, AnchoredPositionsKeepTheSize)
{
    struct Case {
        int anchor;
        Rect expected;
    };
    const Case cases[] = {
        {0, {100, 119, 50, 59}}, {1, {80, 99, 50, 59}},  {2, {100, 119, 40, 49}},
        {3, {80, 99, 40, 49}},   {4, {90, 109, 45, 54}}, {9, {100, 119, 50, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        Probe window(&frame, root, "W");
        window.SetBounds(0, 0, 20, 10);
        window.SetPositionAnchored(100, 50, c.anchor);
        EXPECT_EQ(window.GetBounds(), c.expected);
    }
}

TEST_F(WindowFixture, HiddenParentsSwallowInvalidation)
{
    Probe child(&frame, root, "Child");
    child.SetBounds(5, 5, 10, 10);
    std::vector<bool> notified;
    child.visibilityChanged.connect([&](bool shown) { notified.push_back(shown); });
    root->Hide();
    TakeDirty();
    child.Hide();
    child.Show();
    EXPECT_TRUE(TakeDirty().empty());
    EXPECT_EQ(notified, (std::vector<bool> {false, true}));

    root->Show();
    TakeDirty();
    child.Hide(); // forced: the window is hidden by then
    EXPECT_EQ(TakeDirty(), (std::vector<Rect> {{5, 14, 5, 14}}));
    child.Hide();
    EXPECT_TRUE(TakeDirty().empty());
}

TEST_F(WindowFixture, AChildUnderADimmedSubtreeCanVanish)
{
    root->SetBounds(0, 0, 100, 100);
    auto* child = new Probe(&frame, root, "Child");
    child->SetBounds(10, 10, 10, 10);
    root->SetSubtreeAlpha(90);
    child->SetAlpha(128);
    EXPECT_EQ(child->GetInheritedAlpha(), 90);
    EXPECT_EQ(child->GetEffectiveAlpha(), 0);
    UI::MemoryDrawContext context("Test");
    context.SetSize({100, 100});
    root->Draw(context);
    EXPECT_EQ(child->draws, 0);

    child->SetAlpha(255);
    EXPECT_EQ(child->GetEffectiveAlpha(), 90);
    root->Draw(context);
    EXPECT_EQ(child->draws, 1);

    // Taken out from under the dim, it is drawn at its own opacity again.
    child->SetParent(nullptr, nullptr);
    EXPECT_EQ(child->GetEffectiveAlpha(), 255);
    delete child;
}

TEST_F(WindowFixture, DrawingClipsEachChildAndRestoresTheContext)
{
    root->SetBounds(0, 0, 100, 100);
    Probe inner(&frame, root, "Inner");
    inner.SetBounds(90, 20, 30, 10); // sticks out of the root on the right
    Probe hidden(&frame, root, "Hidden");
    hidden.SetBounds(0, 0, 10, 10);
    hidden.Hide();
    Probe outside(&frame, root, "Outside");
    outside.SetBounds(200, 0, 10, 10);

    UI::MemoryDrawContext context("Test");
    context.SetSize({1000, 1000});
    context.SetOrigin({1, 1});
    root->Draw(context);
    EXPECT_EQ(inner.draws, 1);
    EXPECT_EQ(inner.clipWhileDrawn, (Rect {90, 99, 20, 29}));
    EXPECT_EQ(inner.originWhileDrawn, (Point {90, 20}));
    EXPECT_EQ(inner.drawingWindow, &inner);
    EXPECT_EQ(hidden.draws + outside.draws, 0);
    EXPECT_EQ(context.GetClipRect(), (Rect {0, 999, 0, 999}));
    EXPECT_EQ(context.GetOrigin(), (Point {1, 1}));
    EXPECT_EQ(canvas.GetDrawingWindow(), nullptr);
}

// Drawing and the hit test pass over hidden children by flags kept beside the child list: the
// flags must follow each child through showing, hiding, reordering, removal and reparenting, and
// a sibling shown or hidden by an earlier one's drawing is drawn as it then is.
TEST_F(WindowFixture, DrawingAndHitTestingFollowEachChildsVisibility)
{
    root->SetBounds(0, 0, 100, 100);
    Probe other(&frame, nullptr, "Other");
    std::vector<Probe*> kids;
    for (int i = 0; i < 6; ++i) {
        kids.push_back(new Probe(&frame, root, String(("Kid " + std::to_string(i)).c_str())));
        kids.back()->SetBounds(10 * i, 0, 10, 10);
    }
    kids[1]->Hide();
    kids[3]->Hide();
    kids[0]->BringToFront(nullptr); // 1 2 3 4 5 0
    kids[3]->SendToBack(nullptr);   // 3 1 2 4 5 0
    kids[3]->Show();
    kids[5]->SetParent(&other, nullptr);
    delete kids[4];
    kids[4] = nullptr;
    // Drawing 3 (first now) shows 1 and hides 2, both after it.
    kids[3]->duringDraw = [&] {
        kids[1]->Show();
        kids[2]->Hide();
    };
    UI::MemoryDrawContext context("Test");
    context.SetSize({1000, 1000});
    root->Draw(context);
    const std::vector<int> draws {1, 1, 0, 1, -1, 0};
    for (size_t i = 0; i < kids.size(); ++i) {
        if (kids[i] != nullptr) {
            SCOPED_TRACE(i);
            EXPECT_EQ(kids[i]->draws, draws[i]);
        }
    }

    // Two children on one spot: the press goes to the upper visible one.
    Probe& lower = *kids[0];
    Probe& upper = *kids[1];
    lower.SetBounds(50, 50, 10, 10);
    upper.SetBounds(50, 50, 10, 10);
    upper.BringToFront(nullptr);
    lower.takesPresses = upper.takesPresses = true;
    const auto press = [&] {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, {55, 55}, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, {55, 55}));
    };
    struct Step {
        std::function<void()> change;
        int lowerPresses, upperPresses;
    } steps[] = {
        {[] {}, 0, 1},
        {[&] { upper.Hide(); }, 1, 1},
        {[&] { upper.SendToBack(nullptr); }, 2, 1}, // moved while hidden, it stays hidden
        {[&] { upper.BringToFront(nullptr); }, 3, 1},
        {[&] { lower.BringToFront(nullptr); }, 4, 1},
        {[&] { upper.Show(); }, 5, 1}, // now below
        {[&] { lower.Hide(); }, 5, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].change();
        press();
        EXPECT_EQ(lower.presses, steps[i].lowerPresses);
        EXPECT_EQ(upper.presses, steps[i].upperPresses);
    }
    kids[5]->SetParent(root, nullptr);
}

TEST_F(WindowFixture, DuplicateNamesStayInTheZOrderAndTheMapKeepsTheFirst)
{
    auto* first = new Probe(&frame, root, "Same");
    auto* second = new Probe(&frame, root, "Same");
    EXPECT_EQ(root->GetChildren().size(), 2u);
    EXPECT_EQ(root->GetChild("Same"), first);
    EXPECT_EQ(root->GetLastDiagnostic(), "There is already a child window of Root named Same");
    // The address only, compared after the window is gone.
    const auto secondAddress = reinterpret_cast<std::uintptr_t>(second);
    delete second;
    EXPECT_EQ(root->GetChild("Same"), first);
    ASSERT_EQ(root->removed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root->removed[0]), secondAddress);
}

TEST_F(WindowFixture, DestroyingAParentDeletesOrDetachesItsChildren)
{
    auto* parent = new Probe(&frame, root, "Parent");
    auto* owned = new Probe(&frame, parent, "Owned");
    auto* kept = new Probe(&frame, parent, "Kept");
    kept->SetDeleteWithParent(false);
    kept->SetBounds(5, 5, 10, 10);
    parent->SetBounds(20, 30, 50, 50);
    bool ownedDestroyed = false;
    owned->destroying.connect([&] { ownedDestroyed = true; });

    delete parent;
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetFrame(), &frame);
    EXPECT_EQ(frame.GetTopLevelWindows().back(), kept);
    EXPECT_EQ(kept->GetAbsolutePosition(), (Point {5, 5}));
    EXPECT_TRUE(root->GetChildren().empty());
    delete kept;
    EXPECT_EQ(frame.GetTopLevelWindows(), (std::vector<Window*> {root}));
}

TEST_F(WindowFixture, ReparentingRefusesLoopsAndLeavesTheOldFrame)
{
    auto* a = new Probe(&frame, root, "A");
    auto* b = new Probe(&frame, a, "B");
    a->SetParent(b, nullptr);
    EXPECT_EQ(a->GetParent(), root);
    a->SetParent(a, nullptr);
    EXPECT_EQ(a->GetParent(), root);

    UI::Frame other(&canvas);
    frame.AddToTabOrder(a);
    frame.AddToTabOrder(b);
    a->SetAcceptedDragTypes({"A"});
    b->SetAcceptedDragTypes({"B"});
    a->SetParent(nullptr, &other);
    EXPECT_TRUE(frame.GetTabOrder().empty());
    EXPECT_EQ(b->GetFrame(), &other);
    EXPECT_EQ(other.GetTopLevelWindows(), (std::vector<Window*> {a}));
    EXPECT_EQ(other.GetDropFormatUnion(), (std::set<String> {"A", "B"}));
    EXPECT_EQ(root->GetChild("A"), nullptr);
    delete a;
}

TEST_F(WindowFixture, FrontAndBackReorderAmongSiblings)
{
    Probe a(&frame, root, "A");
    Probe b(&frame, root, "B");
    Probe c(&frame, root, "C");
    a.BringToFront(nullptr);
    EXPECT_EQ(root->GetChildren(), (std::vector<Window*> {&b, &c, &a}));
    a.SendToBack(&c);
    EXPECT_EQ(root->GetChildren(), (std::vector<Window*> {&b, &a, &c}));
    c.SendToBack(nullptr);
    EXPECT_EQ(root->GetChildren(), (std::vector<Window*> {&c, &b, &a}));
    c.BringToFront(&b);
    EXPECT_EQ(root->GetChildren(), (std::vector<Window*> {&b, &c, &a}));
}

TEST_F(WindowFixture, FocusMarksAncestorsAndLeavesWithVisibilityAndEnabling)
{
    Probe group(&frame, root, "Group");
    Probe field(&frame, &group, "Field");
    field.TakeFocus();
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(group.HasFocusWithin());
    EXPECT_TRUE(root->HasFocusWithin());
    group.Hide();
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
    EXPECT_FALSE(root->HasFocusWithin());
    group.Show();
    field.TakeFocus();
    field.SetEnabled(false);
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
    field.TakeFocus();
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
}

TEST_F(WindowFixture, ColourMetricsAndCommandsTakeTheirRoutes)
{
    Probe window(&frame, root, "Knob");
    TakeDirty();
    window.SetColor(0x80FF0000u);
    EXPECT_EQ(window.GetColor(), 0x80FF0000u);
    EXPECT_EQ(window.colorChanges, 1);
    EXPECT_EQ(TakeDirty().size(), 1u);
    window.SetColor(0x80FF0000u);
    EXPECT_EQ(window.colorChanges, 1);

    window.SetMetric(2, 7, true);
    EXPECT_EQ(window.GetMetrics(), (std::vector<int> {0, 0, 7}));
    EXPECT_EQ(window.GetLastDiagnostic(), "Unimplemented Metric2 on 'Knob'");

    EXPECT_FALSE(window.ExecuteCommand("Execute Knob Context", &window)); // no handler registered
    EXPECT_FALSE(window.GetPaletteColor("Background").has_value());
}

struct Sink : UI::AutomationPropertySink {
    void SetInt(const String& key, int value) override { ints[std::string(key.CStr())] = value; }
    void SetBool(const String& key, bool value) override { bools[std::string(key.CStr())] = value; }
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
};

TEST_F(WindowFixture, AutomationReportsScreenPositions)
{
    UI::Native::PlatformSupportFactory::Instance().SetClientScreenOrigin(kNative, {300, 400});
    root->SetBounds(4, 8, 200, 200);
    Probe window(&frame, root, "Info");
    window.SetBounds(6, 12, 30, 40);
    Sink sink;
    EXPECT_TRUE(window.GetAutomationInfo("Info", String(), sink));
    EXPECT_EQ(sink.ints,
              (std::map<std::string, int> {{"screen-x", 310}, {"screen-y", 420}, {"width", 30}, {"height", 40}}));
    EXPECT_EQ(sink.bools, (std::map<std::string, bool> {{"visible", true}, {"enabled", true}, {"focused", false}}));
    Sink position;
    EXPECT_TRUE(window.GetAutomationInfo("GetScreenPos", String(), position));
    EXPECT_EQ(position.ints, (std::map<std::string, int> {{"x", 310}, {"y", 420}}));
    EXPECT_FALSE(window.GetAutomationInfo("Other", String(), position));
}

TEST_F(WindowFixture, ACursorIsMadeCurrentOnlyUnderTheMouse)
{
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetForegroundWindow(kNative);
    platform.SetWindowUnderAllPoints(kNative);
    root->SetBounds(0, 0, 100, 100);
    Probe window(&frame, root, "Tool");
    window.SetBounds(10, 10, 20, 20);
    const UI::Cursor cross = UI::Cursor::FromKind(16);

    UI::Cursor::ApplyArrow();
    platform.SetCursorPosition(Point {50, 50});
    window.SetCursorWithOverride(cross, false);
    EXPECT_EQ(platform.GetCurrentCursor(), UI::Cursor::SharedArrow());
    EXPECT_EQ(window.GetCursor(), cross);

    platform.SetCursorPosition(Point {15, 15});
    window.SetCursor(cross, true);
    EXPECT_EQ(platform.GetCurrentCursor(), cross.GetNativeHandle());

    // A child under the mouse that claims the cursor wins the hit test.
    Probe claim(&frame, &window, "Claim");
    claim.SetBounds(0, 0, 20, 20);
    claim.SetCursorWithOverride(UI::Cursor::FromKind(9), false);
    UI::Cursor::ApplyArrow();
    platform.SetForegroundWindow(0);
    window.SetCursor(UI::Cursor::FromKind(14), false);
    EXPECT_EQ(platform.GetCurrentCursor(), UI::Cursor::SharedArrow());
    platform.SetForegroundWindow(kNative);
    window.SetCursor(cross, false);
    EXPECT_EQ(platform.GetCurrentCursor(), UI::Cursor::SharedArrow());

    window.ResetCursor();
    EXPECT_FALSE(window.IsCursorSetByCode());
    EXPECT_EQ(window.GetCursor(), UI::Cursor());
}

TEST(PixelBuffer, ClearingTouchesOnlyTheRowsWidth)
{
    std::vector<uint32_t> pixels(4 * 3, 0xFFFFFFFFu);
    UI::PixelBuffer buffer {pixels.data(), 4, 3, 2, false};
    UI::ClearPixelBuffer(buffer);
    EXPECT_TRUE(buffer.changed);
    EXPECT_EQ(pixels, (std::vector<uint32_t> {0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                              0xFFFFFFFFu, 0xFFFFFFFFu}));
}

} // namespace
