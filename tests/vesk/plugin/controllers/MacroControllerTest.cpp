/*
 * Checks that macro renames on the element reach the listeners of the macro controller's
 * NameChanged signal, with the macro's index and new name. Two recorders stand for two open views.
 * Whether a name changes by a rename or by an undo, they learn of it through that one signal.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/MacroController.h"
#include "vesk/controllers/UndoRedoController.h"

#include <memory>
#include <utility>

namespace {

using Names = std::vector<std::pair<uint32_t, std::string>>;

class MacroControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        macro = Controller().GetMacroController();
        ASSERT_NE(macro, nullptr);
        // Two macro views open at once.
        for (Names* view : {&first, &second})
            macro->NameChanged.connect([view](uint32_t n, String name) { view->emplace_back(n, name.CStr()); });
    }

    std::shared_ptr<UI::MacroController> macro;
    Names first, second;
};

TEST_F(MacroControllerTest, EveryViewHearsARenameAndNothingPastTheEighth)
{
    Element().SetMacroName(3, String("Bite"));
    // Index 8 is one past the last macro, so the rename is dropped without a signal and the name
    // reads back empty.
    Element().SetMacroName(8, String("Ninth"));
    EXPECT_EQ(first, (Names {{3, "Bite"}}));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(Element().GetMacroName(8).IsEmpty());
}

TEST_F(MacroControllerTest, RestoringAStateAnnouncesAllEightNamesInOrder)
{
    auto& undo = *Controller().GetUndoRedoController();
    undo.PushInitialState();
    Element().SetMacroName(0, String("Bass"));
    undo.PushState(true);
    // Clearing drops the entry for "Bass", leaving what Undo sends: all eight names, including the
    // seven that did not change.
    first.clear();
    undo.Undo();
    Names expected;
    for (uint32_t n = 0; n < 8; ++n)
        expected.emplace_back(n, "Macro");
    EXPECT_EQ(first, expected);
}

TEST_F(MacroControllerTest, ForwardingEndsWithTheController)
{
    Names late;
    auto own = std::make_unique<UI::MacroController>(&Controller());
    own->NameChanged.connect([&](uint32_t n, String name) { late.emplace_back(n, name.CStr()); });
    Element().SetMacroName(1, String("Fresh"));
    // Destroying the controller ends its forwarding, so late misses the second rename while the
    // fixture's own controller hears both.
    own.reset();
    Element().SetMacroName(2, String("Later"));
    EXPECT_EQ(late, (Names {{1, "Fresh"}}));
    EXPECT_EQ(first.size(), 2u);
}

} // namespace
