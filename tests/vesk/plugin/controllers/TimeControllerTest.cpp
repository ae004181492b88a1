/*
 * Checks that the time controller reads and writes the loop points of whichever pool is selected
 * at the moment, and that a registered view is told about pool changes and refreshes.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/TimeController.h"

namespace {

class FakeTimeView : public UI::TimeViewBase {
public:
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

using TimeControllerTest = ControllerTest::Fixture;

TEST_F(TimeControllerTest, LoopPointsFollowTheSelectedPool)
{
    Build();
    const auto time = Controller().GetTimeController();
    ASSERT_NE(time, nullptr);
    Controller().SelectPool(2);
    time->SetLoopStart(100);
    time->SetLoopEnd(900);
    EXPECT_EQ(Element().GetPoolLoopStartFrame(2), 100u);
    EXPECT_EQ(Element().GetPoolLoopEndFrame(2), 900u);
    EXPECT_EQ(Element().GetPoolLoopStartFrame(0), 0u);

    Controller().SelectPool(0);
    EXPECT_EQ(time->GetLoopStart(), 0u);
    Controller().SelectPool(2);
    EXPECT_EQ(time->GetLoopStart(), 100u);
    EXPECT_EQ(time->GetLoopEnd(), 900u);
}

TEST_F(TimeControllerTest, TheViewRefreshesOnPoolChangesAndRefreshes)
{
    Build();
    FakeTimeView timeView;
    const auto time = Controller().GetTimeController();
    // This refresh comes before the view is set and isn't counted; the five calls after SetView()
    // give four refreshes in all.
    time->Refresh();
    time->SetView(&timeView);
    Controller().SelectPool(1);
    Controller().SelectPool(1);
    Controller().RefreshSynthAndTime();
    Controller().RefreshControllers();
    Element().GetMacroChangedSignal()();
    EXPECT_EQ(timeView.refreshes, 4);
    // The view is local, so it is detached before it goes.
    time->SetView(nullptr);
}

} // namespace
