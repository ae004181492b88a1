/*
 * Sends undo requests from a child window and counts the snapshots they add. A request travels as
 * a command from the sender to the command manager of the canvas above it, where the registered
 * handler pushes the snapshot and marks the preset as modified. The handler must be registered
 * first and stops working once its connection is cut.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/UndoCommandInvocation.h"
#include "vesk/controllers/UndoRedoController.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/FloatParam.h"

namespace {

class UndoCommandInvocationTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        undo = Controller().GetUndoRedoController().get();
        undo->PushInitialState();
    }
    size_t Snapshots() const { return undo->GetHistory().size(); }

    UI::UndoRedoController* undo = nullptr;
    // Declared parent first, since the frame takes the canvas and the knob takes the frame.
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::Window knob {&frame, nullptr, "Knob"};
};

TEST_F(UndoCommandInvocationTest, NothingIsRecordedBeforeTheRootViewRegisters)
{
    UI::SendAddToUndoStack(&knob, String("Pool %1 Selection Changed").ArgUInt(2));
    // A null sender is accepted and adds nothing.
    UI::SendAddToUndoStack(nullptr, String("No sender"));
    EXPECT_FALSE(canvas.GetCommandManager().Invoke(UndoCommandInvocation(UI::kAddToUndoStack, &knob, String())));
    EXPECT_EQ(Snapshots(), 1u);
}

TEST_F(UndoCommandInvocationTest, EachRequestIsOneModifiedSnapshotWhateverItsLabel)
{
    auto connection = UI::RegisterAddToUndoStack(canvas.GetCommandManager(), &Controller());
    // Reset so that the modified flag checked after the loop comes from the requests.
    Controller().SetPresetModified(false);
    for (const char* label : {"LFO 1 Type: Sine", "LFO Shape: Saw", ""}) {
        SCOPED_TRACE(label);
        const size_t before = Snapshots();
        UI::SendAddToUndoStack(&knob, String(label));
        EXPECT_EQ(Snapshots(), before + 1);
    }
    EXPECT_TRUE(Controller().IsPresetModified());
    EXPECT_TRUE(canvas.GetCommandManager().Invoke(UndoCommandInvocation(UI::kAddToUndoStack, &knob, String())));

    // The name is matched exactly.
    const size_t before = Snapshots();
    // Lower case in the name is enough for the request to find no handler.
    EXPECT_FALSE(canvas.GetCommandManager().Invoke(UndoCommandInvocation("add to undo stack", &knob, String())));
    EXPECT_EQ(Snapshots(), before);
}

TEST_F(UndoCommandInvocationTest, TheHandlerEndsWithItsConnection)
{
    auto connection = UI::RegisterAddToUndoStack(canvas.GetCommandManager(), &Controller());
    connection.disconnect();
    UI::SendAddToUndoStack(&knob, String("Gone"));
    EXPECT_EQ(Snapshots(), 1u);
}

} // namespace
