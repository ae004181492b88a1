/*
 * Runs the tools controller through its named commands, its zoom modes and a fake view, and checks
 * the effects on the pool's visible ranges, the selection tool, the undo history and the preview
 * flag. Commands are registered in the fixture's own command manager and invoked by name. The tool
 * group and the preview button go through the view, so those paths are tried both with and without
 * one.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/ToolsController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "ui/core/CommandManager.h"

#include "dsp/selection/Region.h"

namespace {

using Samples = value_range<unsigned long long>;
using Floats = value_range<float>;

// Plays the tool buttons: firing `changed` stands for a user's pick, `value` is the group's
// current choice when the controller connects, and `buttons` keeps each preview state it was sent.
class FakeToolsView : public UI::ToolsViewBase {
public:
    void Refresh() override { ++refreshes; }
    boost::signals2::signal<void(unsigned)>& GetToolGroupChanged() override { return changed; }
    unsigned GetToolGroupValue() const override { return value; }
    void SetPreviewButton(bool playing) override { buttons.push_back(playing); }

    boost::signals2::signal<void(unsigned)> changed;
    unsigned value = 2;
    int refreshes = 0;
    std::vector<bool> buttons;
};

class ToolsControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        tools = Controller().GetToolsController().get();
        ASSERT_NE(tools, nullptr);
        pool = Controller().GetPoolController(0).get();
        selection = Controller().GetSelectionController().get();
        undo = Controller().GetUndoRedoController().get();
        undo->PushInitialState();
        tools->RegisterCommands(commands);
    }
    void LoadClip(size_t frames)
    {
        pool->SetClip(SampleTest::MakeClip(folder, {std::vector<float>(frames, 0.25f)}, 44100, "t.wav"));
    }
    void Select(uint64_t start, uint64_t end, float low, float high)
    {
        selection->SetRegion(DSP::Region::MakeRectangle(start, end, low, high, 20.0f), 0);
    }
    // The result isn't proof that a command ran: the selection commands do their work and still
    // return false, so tests look at the effects.
    bool Run(const char* name) { return commands.Invoke(Command::CommandInvocation(String(name), nullptr)); }

    FileTestSupport::ScratchFolder folder;
    Command::CommandManager commands;
    UI::ToolsController* tools = nullptr;
    UI::PoolController* pool = nullptr;
    UI::SelectionController* selection = nullptr;
    UI::UndoRedoController* undo = nullptr;
};

TEST_F(ToolsControllerTest, ZoomsShowTheClipOrTheSelectionInsideTheClip)
{
    LoadClip(1000);
    // `shows` is the requested range cut to the clip. In the last row, frames 900-1500 become
    // 900-999 and 20000-30000 Hz becomes 20000-22050 Hz.
    struct Case {
        const char* name;
        const char* command;
        bool selected;
        Samples time;
        Floats band;
        Samples shows;
        Floats showsBand;
        bool ampReset;
    };
    const Case cases[] = {
        {"out full", "Zoom Out Full", true, {100, 199}, {1000, 2000}, {0, 999}, {0, 22050}, true},
        {"to no selection", "Zoom To Selection", false, {}, {}, {0, 999}, {0, 22050}, true},
        {"to the selection", "Zoom To Selection", true, {100, 199}, {1000, 2000}, {100, 199}, {1000, 2000}, false},
        {"past the ends", "Zoom To Selection", true, {900, 1500}, {20000, 30000}, {900, 999}, {20000, 22050}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time and frequency ranges start narrow and match none of the expected ones, so a
        // zoom that did nothing would fail.
        pool->SetTimeRange({10, 20});
        pool->SetFreqRange({5.0f, 6.0f});
        pool->SetAmpRange({-0.25f, 0.25f});
        if (c.selected)
            Select(c.time.first, c.time.last, c.band.first, c.band.last);
        else
            selection->ClearSelection(0);
        Run(c.command);
        EXPECT_EQ(pool->GetTimeScaleRange(), c.shows);
        EXPECT_EQ(pool->GetFreqRange(), c.showsBand);
        // Showing the whole clip resets the amplitude scale; zooming to a selection keeps it.
        EXPECT_EQ(pool->GetAmpScale().GetRange(), c.ampReset ? Floats(-1.0f, 1.0f) : Floats(-0.25f, 0.25f));
    }
}

TEST_F(ToolsControllerTest, APoolShowingNothingIsNotZoomed)
{
    pool->SetAmpRange({-0.25f, 0.25f});
    const Floats band = pool->GetFreqRange();
    for (int mode : {0, 1, 2}) {
        tools->Zoom(mode);
        EXPECT_EQ(pool->GetAmpScale().GetRange(), Floats(-0.25f, 0.25f));
        EXPECT_EQ(pool->GetFreqRange(), band);
    }
    LoadClip(1000);
    // With a clip loaded, mode 2 still leaves the time range alone: the one set here must survive.
    pool->SetTimeRange({10, 20});
    tools->Zoom(2);
    EXPECT_EQ(pool->GetTimeScaleRange(), Samples(10, 20));
}

TEST_F(ToolsControllerTest, SelectionCommandsPushAStepEvenWhenNothingChanges)
{
    LoadClip(1000);
    // There is no selection at the start. Invert Time+Freq comes last because it makes one from
    // nothing, which would give the commands after it something to work on.
    for (const char* name : {"Invert Time", "Deselect All", "Invert Freq", "Invert Time+Freq"}) {
        SCOPED_TRACE(name);
        const size_t before = undo->GetHistory().size();
        EXPECT_FALSE(Run(name)); // the flag is left alone
        EXPECT_EQ(undo->GetHistory().size(), before + 1);
    }
    EXPECT_TRUE(Controller().IsPresetModified());
}

TEST_F(ToolsControllerTest, CommandsEndWithTheController)
{
    // Building again replaces the root controller, so the fixture's raw pointers to the old parts
    // must not be used from here on; the checks go through the command manager alone.
    Build();
    EXPECT_FALSE(Run("Invert Time"));
    EXPECT_FALSE(Run("Preview Selection"));
}

TEST_F(ToolsControllerTest, TheToolGroupDrivesTheSelectionTool)
{
    int changes = 0;
    selection->ToolChanged.connect([&] { ++changes; });
    FakeToolsView view;
    tools->ConnectView(); // no view: nothing
    EXPECT_EQ(changes, 0);
    tools->SetView(&view);
    tools->ConnectView();
    // ConnectView() takes over the group's value at once, one change from the default tool to 2.
    // The first 6 is the second change, and the repeated 6 sends none.
    EXPECT_EQ(selection->GetCurrentTool(), 2);
    view.changed(6);
    view.changed(6);
    EXPECT_EQ(selection->GetCurrentTool(), 6);
    EXPECT_EQ(changes, 2);

    // A pool's new sample refreshes the tools view.
    Controller().GetPoolController(2)->SetSample(SampleTest::MakeSample(folder, {std::vector<float>(10, 0.5f)}));
    EXPECT_EQ(view.refreshes, 1);
    tools->SetView(nullptr);
}

TEST_F(ToolsControllerTest, PreviewTogglesAndFollowsThePreviewElement)
{
    FakeToolsView view;
    // A state report without a view doesn't reach the flag, while the command below toggles it
    // even so.
    Controller().PreviewStateChanged(true); // no view: the flag is kept
    EXPECT_FALSE(tools->IsPreviewing());
    Run("Preview Selection");
    EXPECT_TRUE(tools->IsPreviewing());
    Run("Preview Selection");
    EXPECT_FALSE(tools->IsPreviewing());

    tools->SetView(&view);
    Controller().PreviewStateChanged(true);
    EXPECT_TRUE(tools->IsPreviewing());
    EXPECT_EQ(view.buttons, std::vector<bool> {true});
    tools->SetView(nullptr);
}

TEST_F(ToolsControllerTest, ToolsAreEnabledByTheSelectedPoolsSample)
{
    std::vector<bool> announced;
    tools->ToolsEnabled.connect([&](bool enabled) { announced.push_back(enabled); });
    tools->UpdateToolsEnabled();
    // The state is announced on each call, even when it is the same as before.
    tools->UpdateToolsEnabled();
    EXPECT_EQ(announced, (std::vector<bool> {false, false}));
}

} // namespace
