/*
 * Puts three overlapping tabs under one root, hands them to a group and logs the group's signals
 * as text, so both their number and their order can be compared. Selection is driven by clicks on
 * the tabs and by index, and the root's child list shows how it restacks them. The group refers to
 * tabs it did not create, so it must also cope with one being deleted first.
 */
#include "vesk/widgets/VeskProperTabGroup.h"

#include "vesk/widgets/VeskProperTab.h"

#include "WidgetFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct TabGroupTest : WidgetFixture {
    TabGroupTest()
    {
        root.SetBounds(0, 0, 400, 100);
        for (int i = 0; i < 3; ++i) {
            tabs.push_back(new UI::VeskProperTab(&frame, &root, "Tab", "", UI::VeskProperTab::Small));
            tabs.back()->SetPosition(i * 90, 0); // overlapping by 10
        }
        group = std::make_unique<UI::VeskProperTabGroup>(&frame, nullptr, "Tab Group", tabs);
        group->selectionChanged.connect([this](unsigned i) { log.push_back("selection " + std::to_string(i)); });
        group->tabClicked.connect([this](unsigned i) { log.push_back("click " + std::to_string(i)); });
    }
    // Lists tab indexes from back to front as the root holds them. Selecting 1 sends 0 to the back
    // and then 2 behind it, giving 2, 0, 1.
    std::vector<int> DrawOrder() const
    {
        std::vector<int> order;
        for (UI::Window* child : root.GetChildren())
            for (int i = 0; i < 3; ++i)
                if (child == tabs[size_t(i)])
                    order.push_back(i);
        return order;
    }

    UI::Window root {&frame, nullptr, "Root"};
    std::vector<UI::VeskProperTab*> tabs;
    // Declared after the root, so it is destroyed before it.
    std::unique_ptr<UI::VeskProperTabGroup> group;
    std::vector<std::string> log;
};

TEST_F(TabGroupTest, AClickOnANewTabAnnouncesTheSelectionTwiceAndTheClickOnce)
{
    EXPECT_TRUE(tabs[0]->IsActive());
    EXPECT_FALSE(tabs[1]->IsActive());
    EXPECT_TRUE(log.empty());
    tabs[2]->Click();
    EXPECT_EQ(log, (std::vector<std::string> {"selection 2", "selection 2", "click 2"}));
    log.clear();
    tabs[2]->Click();
    // Clicking the tab already selected announces the selection once instead of twice.
    EXPECT_EQ(log, (std::vector<std::string> {"selection 2", "click 2"}));
    EXPECT_TRUE(tabs[2]->IsActive());
    EXPECT_FALSE(tabs[0]->IsActive());

    log.clear();
    // Neither call signals: 2 is already selected, and 3 is past the last index.
    group->SetSelectedIndex(2);
    group->SetSelectedIndex(3);
    EXPECT_TRUE(log.empty());
    group->SetSelectedIndex(1);
    EXPECT_EQ(log, (std::vector<std::string> {"selection 1"}));
    // The unselected tabs went to the back in index order, the selected one stays in front.
    EXPECT_EQ(DrawOrder(), (std::vector<int> {2, 0, 1}));
}

TEST_F(TabGroupTest, ATabDestroyedFirstLeavesItsSlotAndAnEmptyGroupAnswersNone)
{
    // The slot turns null instead of closing up, so the other tabs keep their indexes.
    delete tabs[1];
    EXPECT_EQ(group->GetTab(1), nullptr);
    group->SetSelectedIndex(1);
    EXPECT_EQ(group->GetSelectedTab(), nullptr);
    group->SetSelectedIndex(0); // walks the tabs again: the freed one is not reached
    group->HideTabs();
    EXPECT_FALSE(tabs[0]->IsVisible());

    UI::VeskProperTabGroup empty(&frame, nullptr, "Empty", {});
    EXPECT_EQ(empty.GetTab(0), nullptr);
    EXPECT_EQ(empty.GetSelectedTab(), nullptr);
    empty.SetSelectedIndex(0);
}

} // namespace
