/*
 * Checks how a stack of windows numbers its children, shows one of them at a time and keeps their
 * size equal to its own. The fixture puts the stack in a panel and records its two signals in
 * vectors, so a test can compare what was announced with what is visible. Windows come in by three
 * roads: a parsed layout document, construction with the stack as parent, and AddWindow. Later
 * tests take windows out again by reparenting or deleting them, and check that their ids no longer
 * lead anywhere.
 */
#include "ui/composite/WindowStack.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/WindowFactory.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <optional>
#include <vector>

namespace {

// The members are built in declaration order and each takes a pointer to an earlier one, so
// canvas, frame, panel and stack must stay in this sequence. The two vectors come last but are
// filled only when a signal fires, after construction.
struct WindowStackTest : testing::Test {
    WindowStackTest()
    {
        // The origin is not zero, so a child that copied the stack's bounds instead of starting at
        // 0, 0 would fail ExpectFillsStack.
        stack->SetBounds(5, 6, 120, 80);
        stack->IdShown.connect([this](unsigned id) { shownIds.push_back(id); });
        stack->WindowShown.connect([this](UI::Window* window) { shownWindows.push_back(window); });
    }
    // A loose window that is no child of the stack yet.
    UI::Window* Loose(const char* name)
    {
        auto* window = new UI::Window(&frame, &panel, name);
        // 30 by 40 differs from the stack's 120 by 80 in both directions, which makes an unwanted
        // or a missing resize visible.
        window->SetBounds(1, 2, 30, 40);
        return window;
    }
    std::vector<bool> Visibility(const std::vector<UI::Window*>& windows) const
    {
        // The flags keep the order of the argument, so one comparison checks both the page that
        // shows and the ones that must be hidden.
        std::vector<bool> visible;
        for (const UI::Window* window : windows)
            visible.push_back(window->IsVisible());
        return visible;
    }
    void ExpectFillsStack(const UI::Window* window) const
    {
        // A child's bounds are relative to its parent, so filling the stack means starting at 0, 0
        // wherever the stack itself lies.
        const UI::Rect bounds = window->GetBounds();
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.top, 0);
        EXPECT_EQ(bounds.Width(), stack->Width());
        EXPECT_EQ(bounds.Height(), stack->Height());
    }

    UI::Canvas canvas {"WindowStackTest"};
    UI::Frame frame {&canvas};
    UI::Window panel {&frame, nullptr, "Panel"};
    UI::WindowStack* stack = new UI::WindowStack(&frame, &panel, "Pages");
    std::vector<unsigned> shownIds;
    std::vector<UI::Window*> shownWindows;
};

TEST_F(WindowStackTest, ChildrenOfALayoutFileRegisterInOrderSizedToTheStackAndOnlyTheFirstShows)
{
    // The document names its children's type as text, so the factory must know "Page" before the
    // layout is applied.
    canvas.GetWindowFactory().Register<UI::Window>("Page");
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(R"(<KvCanvasLayout-1>
        <NewChild Type="Page" Name="First"/><NewChild Type="Page" Name="Second"/><NewChild Type="Page" Name="Third"/>
      </KvCanvasLayout-1>)"),
              tinyxml2::XML_SUCCESS);
    ASSERT_TRUE(UI::Layout::ApplyDocument(String(), document, &frame, stack));
    const char* names[] = {"First", "Second", "Third"};
    std::vector<UI::Window*> pages;
    for (unsigned id = 0; id < 3; ++id) {
        SCOPED_TRACE(names[id]);
        UI::Window* page = stack->GetChild(names[id]);
        // Stops the test here when a child is missing, because ExpectFillsStack below dereferences
        // the pointer.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(stack->GetWindow(id), page);
        EXPECT_EQ(stack->FindId(page), id);
        ExpectFillsStack(page);
        pages.push_back(page);
    }
    EXPECT_EQ(Visibility(pages), (std::vector<bool> {true, false, false}));
    // Three children take the ids 0 to 2, so 3 is the first one that finds nothing.
    EXPECT_EQ(stack->GetWindow(3), nullptr);
    // Registering is no showing: nothing was announced.
    EXPECT_TRUE(shownIds.empty());
    EXPECT_TRUE(shownWindows.empty());
}

TEST_F(WindowStackTest, AddWindowTakesTheGivenIdOrOneMoreThanTheLargestAndLeavesTheSizeAlone)
{
    UI::Window* zero = Loose("Zero");
    UI::Window* one = Loose("One");
    stack->AddWindow(zero);
    stack->AddWindow(one);
    UI::Window* five = Loose("Five");
    stack->AddWindow(five, 5u);
    UI::Window* six = Loose("Six");
    // The largest id is 5 by now, so this window gets 5 + 1 = 6; the gap from 2 to 4 is not
    // filled.
    stack->AddWindow(six);

    EXPECT_EQ(stack->FindId(zero), 0u);
    EXPECT_EQ(stack->FindId(one), 1u);
    EXPECT_EQ(stack->FindId(five), 5u);
    EXPECT_EQ(stack->FindId(six), 6u);
    // Unlike the children of a layout document, windows added by hand keep their 30 by 40 until
    // the stack is next resized.
    for (UI::Window* window : {zero, one, five, six}) {
        EXPECT_EQ(window->GetParent(), stack);
        EXPECT_EQ(window->Width(), 30);
        EXPECT_EQ(window->Height(), 40);
    }
    // The first window to register stays visible and the later ones are hidden on entry, whatever
    // their id.
    EXPECT_EQ(Visibility({zero, one, five, six}), (std::vector<bool> {true, false, false, false}));

    // Adding a registered window again moves it to its new id.
    stack->AddWindow(zero, 9u);
    EXPECT_EQ(stack->GetWindow(0), nullptr);
    EXPECT_EQ(stack->FindId(zero), 9u);
}

TEST_F(WindowStackTest, ADuplicateIdLeavesTheWindowAChildButUnregisteredAndSaysSo)
{
    UI::Window* first = Loose("First");
    stack->AddWindow(first, 5u);
    UI::Window* second = Loose("Second");
    stack->AddWindow(second, 5u);
    // The new parent is set even though the id is refused, so a child of the stack is not
    // necessarily a registered window.
    EXPECT_EQ(second->GetParent(), stack);
    EXPECT_EQ(stack->FindId(second), std::nullopt);
    EXPECT_EQ(stack->GetWindow(5), first);
    EXPECT_EQ(stack->GetLastDiagnostic(), "ID 5 is not unique");

    UI::Window* large = Loose("Large");
    // 4000000000 is above 2147483647, the largest signed 32-bit value. A message that formatted
    // the id as signed would read -294967296.
    stack->AddWindow(large, 4000000000u);
    stack->AddWindow(Loose("Again"), 4000000000u);
    EXPECT_EQ(stack->GetLastDiagnostic(), "ID 4000000000 is not unique");
}

TEST_F(WindowStackTest, ShowingHidesTheOthersAndAnnouncesTheIdOnlyForARegisteredWindow)
{
    std::vector<UI::Window*> pages;
    for (const char* name : {"A", "B", "C"}) {
        pages.push_back(Loose(name));
        stack->AddWindow(pages.back());
    }
    UI::Window* stray = Loose("Stray");
    stray->SetParent(stack, nullptr);
    stack->AddWindow(stray, 0u); // taken: a child that is not registered
    // An empty ids list means that IdShown must stay silent for that case.
    struct Case {
        const char* what;
        UI::Window* window;
        std::vector<bool> visible; // A, B, C
        std::vector<unsigned> ids;
    } cases[] = {
        {"a registered page", pages[2], {false, false, true}, {2}},
        {"another one", pages[1], {false, true, false}, {1}},
        {"null", nullptr, {false, false, false}, {}},
        {"an unregistered child", stray, {false, false, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Page A is made visible outside the stack's own calls, so even the null case has
        // something to hide. The vectors are cleared afterwards, which drops whatever this step
        // might have announced.
        pages[0]->Show();
        shownIds.clear();
        shownWindows.clear();
        stack->ShowWindow(c.window);
        EXPECT_EQ(Visibility(pages), c.visible);
        EXPECT_EQ(shownIds, c.ids);
        // WindowShown fires exactly once per call and passes on the pointer it was given, null
        // included, while IdShown needs an id to report.
        EXPECT_EQ(shownWindows, std::vector<UI::Window*> {c.window});
    }

    shownIds.clear();
    shownWindows.clear();
    stack->ShowId(1);
    EXPECT_EQ(Visibility(pages), (std::vector<bool> {false, true, false}));
    // No window has id 7, so this acts like ShowWindow(nullptr): page B is hidden, a null window
    // is announced and no id is.
    stack->ShowId(7);
    EXPECT_EQ(Visibility(pages), (std::vector<bool> {false, false, false}));
    EXPECT_EQ(shownIds, std::vector<unsigned> {1});
    EXPECT_EQ(shownWindows, (std::vector<UI::Window*> {pages[1], nullptr}));
}

TEST_F(WindowStackTest, ResizingTheStackResizesEveryRegisteredWindowShownOrHidden)
{
    UI::Window* shown = Loose("Shown");
    UI::Window* hidden = Loose("Hidden");
    stack->AddWindow(shown);
    stack->AddWindow(hidden);
    UI::Window* unregistered = Loose("Unregistered");
    // Id 1 already belongs to the hidden page, so this window becomes a child without an id and
    // keeps its width of 30 through the resize.
    stack->AddWindow(unregistered, 1u);
    stack->SetBounds(0, 0, 200, 50);
    ExpectFillsStack(shown);
    ExpectFillsStack(hidden);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(unregistered->Width(), 30);
}

TEST_F(WindowStackTest, WindowsThatLeaveOrDieAreForgotten)
{
    UI::Window* moved = Loose("Moved");
    UI::Window* deleted = Loose("Deleted");
    stack->AddWindow(moved);
    stack->AddWindow(deleted);
    // Leaving for another parent frees id 0 without any call to the stack, and the deletion below
    // does the same for id 1.
    moved->SetParent(&panel, nullptr);
    EXPECT_EQ(stack->GetWindow(0), nullptr);
    delete deleted;
    EXPECT_EQ(stack->GetWindow(1), nullptr);
    // Nothing left to hide or show: the dead page must not be touched.
    stack->ShowId(1);
    stack->SetBounds(0, 0, 10, 10);
    // The one entry is the null from ShowId(1); resizing the stack announces nothing.
    EXPECT_EQ(shownWindows, std::vector<UI::Window*> {nullptr});
    EXPECT_EQ(stack->FindId(moved), std::nullopt);
}

TEST_F(WindowStackTest, AWindowThatCannotBecomeAChildIsNeverRegistered)
{
    // Construction with the stack as parent is enough to register: the window gets id 0 without
    // AddWindow.
    UI::Window* inner = new UI::Window(&frame, stack, "Inner");
    ASSERT_EQ(stack->FindId(inner), 0u);
    // The stack's own parent cannot move below it; holding it would leave a pointer that no
    // removal ever clears.
    stack->AddWindow(&panel);
    stack->AddWindow(stack);
    EXPECT_EQ(stack->FindId(&panel), std::nullopt);
    EXPECT_EQ(stack->FindId(stack), std::nullopt);
    EXPECT_TRUE(panel.IsVisible());
    // Id 1 would have been the next one given out, so finding it empty shows that neither refused
    // window took a place.
    EXPECT_EQ(stack->GetWindow(1), nullptr);
}

} // namespace
