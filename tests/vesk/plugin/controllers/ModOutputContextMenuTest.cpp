/*
 * Builds the context menu of one modulation source over a live routing object, reads back its
 * labels and fires its items' callbacks, then asks the routing what is left. MenuOf lists the
 * source's targets once, while the menu is built, so a test that has changed the routing builds a
 * new menu to see the change. The callbacks hold the routing by reference and the source name as a
 * bare pointer, so both must outlive the handler.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/ModOutputContextMenuHandler.h"

#include "ui/platform/NativeMenu.h"

namespace {

using UI::ModOutputContextMenuHandler;
using UI::Native::PopupMenu;

// Flattens one level of a menu into strings that compare in a single check: a separator becomes
// "-" and a disabled item gets " (off)" after its label. Submenus are not entered, so their items
// need a call of their own.
std::vector<std::string> Labels(const PopupMenu& menu)
{
    std::vector<std::string> labels;
    for (const PopupMenu::Item& item : menu.GetItems())
        labels.push_back(item.separator ? "-" : std::string(item.label.CStr()) + (item.enabled ? "" : " (off)"));
    return labels;
}

// The root view's sequence for one source over the real routing.
class ModOutputContextMenuTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
    }
    std::unique_ptr<ModOutputContextMenuHandler> MenuOf(const char* source)
    {
        auto& routing = *Contents().GetModRouting();
        auto handler = std::make_unique<ModOutputContextMenuHandler>(0);
        // The order of these two calls is the menu's order: the assignments become the front item
        // and clear all the back one, and the tests find them by those places.
        handler->AddAssignmentItems(
            [&routing, source](const String& module, const String& input) {
                routing.DisconnectSourceFromTarget(String(source), module, input);
            },
            routing.ListTargetsOfSource(String(source)));
        handler->AddClearAllItem([&routing, source] { routing.DisconnectSource(String(source)); });
        return handler;
    }
    // The reference points into the handler's own menu, so the handler must be kept in a variable
    // while the result is in use.
    const PopupMenu& Assignments(const ModOutputContextMenuHandler& handler)
    {
        return *handler.GetMenu().GetItems().front().submenu;
    }
};

TEST_F(ModOutputContextMenuTest, TargetsAreListedWithTheirShownNumbers)
{
    struct Case {
        const char* module;
        const char* shown;
    };
    // Only an upper-case prefix followed by a digit is counted up by one, so LFO0 shows as LFO1. A
    // bare "LFO", a lower-case "lfo2" and an empty name come back unchanged.
    for (const Case& c : {Case {"LFO0", "LFO1"}, Case {"ENV4", "ENV5"}, Case {"Pool3", "Pool4"},
                          Case {"Filter", "Filter"}, Case {"LFO", "LFO"}, Case {"lfo2", "lfo2"}, Case {"", ""}})
        EXPECT_EQ(ModOutputContextMenuHandler::DisplayName(String(c.module)), c.shown) << c.module;
    EXPECT_EQ(UI::ParseDigit('7'), checked_value<uint32_t>(7u));
    EXPECT_FALSE(UI::ParseDigit('a'));

    auto& routing = *Contents().GetModRouting();
    routing.Connect(String("ENV0"), String("Output"), String("LFO0"), String("Rate"), 0);
    routing.Connect(String("ENV0"), String("Output"), String("Filter"), String("Cutoff"), 1);
    routing.Connect(String("ENV0"), String("Output"), String("LFO0"), String("Depth"), 2);
    const auto handler = MenuOf("ENV0");
    EXPECT_EQ(Labels(handler->GetMenu()),
              (std::vector<std::string> {"Current Assignments", "-", "Clear All Assignments"}));
    // Sorted because the order in which the routing lists its targets is not under test.
    std::vector<std::string> items = Labels(Assignments(*handler));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string> {"Filter Cutoff", "LFO1 Depth", "LFO1 Rate"}));
}

TEST_F(ModOutputContextMenuTest, AnItemRemovesItsAssignmentAndClearAllTheRest)
{
    auto& routing = *Contents().GetModRouting();
    routing.Connect(String("LFO2"), String("Output"), String("Pool1"), String("Gain"), 0);
    routing.Connect(String("LFO2"), String("Output"), String("Pool1"), String("Pan"), 1);
    routing.Connect(String("LFO3"), String("Output"), String("Pool1"), String("Gain"), 2);
    {
        const auto handler = MenuOf("LFO2");
        // The menu shows Pool2 for the module stored as Pool1, so the label and the routing calls
        // below differ by one. If no label matched, nothing would be removed and the check of slot
        // 1 would fail.
        for (const PopupMenu::Item& item : Assignments(*handler).GetItems())
            if (item.label == "Pool2 Pan")
                (*item.activated)();
    }
    EXPECT_FALSE(routing.IsTargetSlotUsed(String("Pool1"), String("Pan"), 1));
    EXPECT_TRUE(routing.IsTargetSlotUsed(String("Pool1"), String("Gain"), 0));
    {
        const auto handler = MenuOf("LFO2");
        (*handler->GetMenu().GetItems().back().activated)();
    }
    EXPECT_TRUE(routing.ListTargetsOfSource(String("LFO2")).empty());
    // LFO3 feeds the same Gain through slot 2, so this shows that clear all goes by source and not
    // by target.
    EXPECT_TRUE(routing.IsTargetSlotUsed(String("Pool1"), String("Gain"), 2));
}

TEST_F(ModOutputContextMenuTest, ASourceThatModulatesNothingOffersNothing)
{
    const auto handler = MenuOf("Macro4");
    EXPECT_EQ(Labels(handler->GetMenu()),
              (std::vector<std::string> {"Current Assignments", "-", "Clear All Assignments (off)"}));
    // The submenu is still there with one disabled entry, so following the front item's submenu
    // pointer works for an unused source too.
    EXPECT_EQ(Labels(Assignments(*handler)), std::vector<std::string> {"None (off)"});
}

} // namespace
