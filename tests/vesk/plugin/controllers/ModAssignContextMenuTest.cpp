/*
 * Builds the context menu that assigns modulation to a knob and checks its layout, the values its
 * items pass on, and choosing by keyboard. Knob assembles the menu from optional commands, an
 * assignment part and a combination part, and its callbacks all append to heard, so a test sees
 * what a chosen item reports. Items are either activated directly or chosen by keys queued on a
 * headless window system before the menu is shown.
 */
#include "vesk/controllers/ModAssignContextMenuHandler.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/TestHive.h"
#include "ui/platform/MenuNative.h"
#include "ui/platform/NativeMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace W = Platform::Window;
using UI::Native::PopupMenu;

namespace {

std::vector<std::string> Labels(const PopupMenu& menu)
{
    std::vector<std::string> labels;
    // Only the top level is listed; a submenu appears just as its own label.
    for (const PopupMenu::Item& item : menu.GetItems())
        labels.push_back(item.separator ? "-" : item.label.CStr());
    return labels;
}

const PopupMenu::Item& Find(const PopupMenu& menu, const char* label)
{
    for (const PopupMenu::Item& item : menu.GetItems())
        if (item.label == label)
            return item;
    // A missing label marks the test as failed but still returns a valid reference, so the caller
    // can go on; the menu must hold at least one item for that.
    ADD_FAILURE() << label;
    return menu.GetItems().front();
}

class ModAssignContextMenuTest : public ::testing::Test {
protected:
    ModAssignContextMenuTest()
    {
        W::WindowDescription description;
        description.rect = {100, 499, 50, 349};
        owner = windows->CreateWindow(description, [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(owner, true, true);
        windows->SetFocus(owner);
    }
    // The body runs before the members are destroyed, so windows still exists when the owner is
    // removed.
    ~ModAssignContextMenuTest() override { windows->DestroyWindow(owner); }

    // A knob's menu: its three commands, then the assignment and combination parts.
    std::unique_ptr<UI::ModAssignContextMenuHandler> Knob(bool asSubmenu, bool commands, std::vector<uint32_t> now)
    {
        auto handler = std::make_unique<UI::ModAssignContextMenuHandler>(UI::Native::NativeWindow(owner));
        if (commands)
            for (const char* label : {"Copy", "Paste", "Edit"})
                handler->AddCommandItem(String(label), [this, label] { heard.push_back(label); });
        handler->BuildAssignMenu([this](const String& source) { heard.push_back(source.CStr()); }, asSubmenu);
        handler->BuildCombineModeMenu(
            [this](uint32_t op, uint32_t step) { heard.push_back(std::to_string(op) + "@" + std::to_string(step)); },
            now);
        return handler;
    }

    TestHive::Private hive;
    HeadlessWindows windows;
    W::Handle owner = 0;
    std::vector<std::string> heard;
};

TEST_F(ModAssignContextMenuTest, TheThreeLayouts)
{
    struct Case {
        bool asSubmenu, commands;
        std::vector<std::string> labels;
    };
    // Clearing is named Clear Modulation beside an Assign submenu but Clear Mod Assignment when
    // the sources are inline, and it is absent from the inline layout without commands.
    const Case cases[] = {
        {true,
         true,
         {"Copy", "Paste", "Edit", "Assign", "Clear Modulation", "-", "Combine (Mod 1-2)", "Combine (Mod 2-3)"}},
        {false,
         true,
         {"Copy", "Paste", "Edit", "Clear Mod Assignment", "-", "LFO", "Envelope", "Macro", "Controller", "-",
          "Combine (Mod 1-2)", "Combine (Mod 2-3)"}},
        {false, false, {"LFO", "Envelope", "Macro", "Controller", "-", "Combine (Mod 1-2)", "Combine (Mod 2-3)"}},
    };
    for (const Case& c : cases) {
        const auto handler = Knob(c.asSubmenu, c.commands, {0, 0});
        EXPECT_EQ(Labels(handler->GetMenu()), c.labels);
    }
    const auto submenu = Knob(true, true, {0, 0});
    EXPECT_EQ(Labels(*Find(submenu->GetMenu(), "Assign").submenu),
              (std::vector<std::string> {"LFO", "Envelope", "Macro", "Controller"}));
}

TEST_F(ModAssignContextMenuTest, ItemsPassTheRoutersNamesAndOperations)
{
    const auto handler = Knob(false, false, {3, 7});
    const PopupMenu& menu = handler->GetMenu();
    for (const auto& [group, item] : {std::pair {"Macro", "Macro 8"},
                                      {"LFO", "LFO 1"},
                                      {"Controller", "Mod Wheel"},
                                      {"Envelope", "Env 5"},
                                      {"Controller", "Key Tracking"}})
        (*Find(*Find(menu, group).submenu, item).activated)();
    (*Find(*Find(menu, "Combine (Mod 2-3)").submenu, "Max").activated)();
    // LFO and envelope labels count from one but their names from zero, so Env 5 gives ENV4, while
    // Macro 8 keeps its number. 2@1 is operation 2 for the second step, counted from zero.
    EXPECT_EQ(heard, (std::vector<std::string> {"Macro8", "LFO0", "ModWheel", "ENV4", "KeyTracking", "2@1"}));

    // The current operation is checked: Min for 3, nothing for 7.
    for (const auto& [step, checked] : {std::pair {"Combine (Mod 1-2)", "Min"}, {"Combine (Mod 2-3)", ""}}) {
        auto* shown = dynamic_cast<UI::Native::PopupMenuNative*>(Find(menu, step).submenu.get());
        ASSERT_NE(shown, nullptr);
        // Every checked label is appended, so a second check mark would change the string and fail
        // the comparison.
        std::string marked;
        for (const UI::Native::ShownMenuItem& item : shown->GetShownItems())
            if (item.checked)
                marked += item.text.CStr();
        EXPECT_EQ(marked, checked) << step;
    }
}

TEST_F(ModAssignContextMenuTest, KeysChooseInTheDrawnMenuAndEscapeChoosesNothing)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        std::vector<std::string> heard;
    };
    // Inline: Copy, Paste, Edit, Clear Mod Assignment, -, LFO > LFO 1 ...; opening a submenu
    // marks its first item.
    const Case cases[] = {
        {"Clear", {W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_RETURN}, {"None"}},
        {"LFO 2",
         {W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_RIGHT, W::VK_DOWN, W::VK_RETURN},
         {"LFO1"}},
        {"Escape", {W::VK_DOWN, W::VK_ESCAPE}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // The keys are queued first because the outcome is read as soon as Show returns. For LFO
        // 2, five downs pass over the separator to LFO, right marks LFO 1 and one more down marks
        // LFO 2, whose name is LFO1.
        for (uint32_t key : c.keys)
            windows->Script({W::DeviceEvent::KeyDown(key), W::DeviceEvent::KeyUp(key)});
        Knob(false, true, {0, 0})->Show();
        EXPECT_EQ(heard, c.heard);
    }
}

} // namespace
