/*
 * Drives the undo history by changing the master gain and recording steps, then checks which gain,
 * snapshots, cursor and flags come out. The fixture builds the root controller, takes a pointer to
 * its undo controller and counts its HistoryChanged signals. Tests about failing captures or
 * pushes during a restore also add an element whose reported state size can flip between two calls
 * and which can run a callback while its bytes are read back. It has to join the set before the
 * first push, so that every snapshot holds its bytes.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/StateController.h"
#include "vesk/controllers/UndoRedoController.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/params/FloatParam.h"

#include <functional>

namespace {

// An element whose state size changes while `unstable` counts down, so that
// the snapshot sized before it writes no longer fits; it runs `onRead` when
// its state is restored.
class FlakyElement : public DSP::ElementDispatcher {
public:
    FlakyElement(DSP::ElementHost* host, float rate, uint32_t format)
        : ElementDispatcher(host, String("AAA Flaky"), rate, format, 0, 0, 0)
    {
    }
    bool HasExtraBytes() override { return true; }
    uint32_t GetExtraBytesSize() override
    {
        // The count advances only while armed, because of the short circuit. With unstable at 1
        // the answers are 4, then 8, then 4 from there on; with 2 they are 4, 8, 4, 8. The count
        // is even when the arming runs out, so the next arming starts with 4 again.
        if (unstable > 0 && ++calls % 2 == 0) {
            --unstable;
            return 8;
        }
        return 4;
    }
    void WriteExtraBytes(void* buffer, uint32_t size) override { std::memset(buffer, 0, size); }
    void ReadExtraBytes(const void*, uint32_t) override
    {
        // An unset function must be skipped, since calling an empty std::function throws.
        if (onRead)
            onRead();
    }
    int unstable = 0;
    int calls = 0;
    std::function<void()> onRead;
};

class UndoRedoControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        // Taken after Build, because the root controller and its undo controller come from it.
        undo = Controller().GetUndoRedoController().get();
        undo->HistoryChanged.connect([this] { ++historyChanges; });
    }
    Controller::FloatParam& Gain() { return *Element().GetFloatController(String("Master_Gain")); }
    // Sets the gain and records the step.
    void Edit(float gain)
    {
        // The value has to change before the push: a snapshot holds the state as it is now, so the
        // newest entry is the current gain and one undo goes to the gain before it.
        Gain().SetValue(gain);
        undo->PushState(true);
    }
    FlakyElement& AddFlaky()
    {
        std::shared_ptr<FlakyElement> flaky;
        set->GetOrCreateElement(String("AAA Flaky"), flaky, 44100.0f, 1, [](DSP::ElementHost* h, float r, uint32_t f) {
            return std::make_shared<FlakyElement>(h, r, f);
        });
        // The local pointer ends here, so the reference relies on the set holding the element.
        return *flaky;
    }

    UI::UndoRedoController* undo = nullptr;
    int historyChanges = 0;
};

TEST_F(UndoRedoControllerTest, AnEmptyHistoryHasNothingToUndoOrRedo)
{
    // Changed without a push, so a stray restore on the empty history would show as a different
    // gain.
    Gain().SetValue(-5.0f);
    undo->Undo();
    undo->Redo();
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(historyChanges, 0);
    EXPECT_FLOAT_EQ(Gain().GetValue(), -5.0f);

    undo->PushInitialState();
    EXPECT_EQ(undo->GetHistory().size(), 1u);
    EXPECT_FALSE(undo->CanUndo()) << "one snapshot is the floor";
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(historyChanges, 0) << "no flag changed";
    EXPECT_FALSE(Controller().IsPresetModified());
    EXPECT_EQ(undo->GetHistory().front()->back(), 1) << "recorded as modified";
    // A second initial push must not add an entry, or there would be something to undo.
    undo->PushInitialState();
    EXPECT_EQ(undo->GetHistory().size(), 1u);
}

TEST_F(UndoRedoControllerTest, UndoAndRedoWalkTheHistory)
{
    // The history becomes -1, -2, -3 with the cursor on -3.
    Gain().SetValue(-1.0f);
    undo->PushInitialState();
    Edit(-2.0f);
    Edit(-3.0f);
    const struct {
        const char* step;
        bool undo;
        float gain;
        bool canUndo, canRedo;
        // How often HistoryChanged fires in the step: once when CanUndo or CanRedo flips, not at
        // all when there is nowhere to go.
        int changes;
    } steps[] = {
        {"undo", true, -2.0f, true, true, 1},
        {"undo to the floor", true, -1.0f, false, true, 1},
        {"undo below the floor", true, -1.0f, false, true, 0},
        {"redo", false, -2.0f, true, true, 1},
        {"redo to the top", false, -3.0f, true, false, 1},
        {"redo past the top", false, -3.0f, true, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        historyChanges = 0;
        if (s.undo)
            undo->Undo();
        else
            undo->Redo();
        EXPECT_FLOAT_EQ(Gain().GetValue(), s.gain);
        EXPECT_EQ(undo->CanUndo(), s.canUndo);
        EXPECT_EQ(undo->CanRedo(), s.canRedo);
        EXPECT_EQ(historyChanges, s.changes);
    }
    // Undoing to the first snapshot leaves the preset modified, as it was recorded.
    undo->Undo();
    undo->Undo();
    EXPECT_TRUE(Controller().IsPresetModified());
}

TEST_F(UndoRedoControllerTest, APushDropsTheRedoTailAndTheHistoryKeepsAHundred)
{
    undo->PushInitialState();
    Edit(-2.0f);
    Edit(-3.0f);
    undo->Undo();
    ASSERT_TRUE(undo->CanRedo());
    // The tail holding -3 is replaced, which leaves the initial state, -2 and -4.
    Edit(-4.0f);
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(undo->GetHistory().size(), 3u);
    undo->Undo();
    EXPECT_FLOAT_EQ(Gain().GetValue(), -2.0f);
    // Back to the newest entry, so the pushes below drop no redo tail: 3 + 100 entries, cut to
    // 100.
    undo->Redo();

    for (int n = 0; n < 100; ++n)
        Edit(-10.0f - float(n) * 0.1f);
    ASSERT_EQ(undo->GetHistory().size(), 100u);
    // On the newest entry the cursor equals the size, so it stands one past the current snapshot.
    EXPECT_EQ(undo->GetCursorIndex(), 100u);
    // More undos than the 99 possible ones; the rest must stop at the floor.
    for (int n = 0; n < 120; ++n)
        undo->Undo();
    EXPECT_FLOAT_EQ(Gain().GetValue(), -10.0f) << "the three oldest went: the first edit is the floor";
}

TEST_F(UndoRedoControllerTest, AFailedCaptureIsTriedOnceMoreElseNothingIsPushed)
{
    FlakyElement& flaky = AddFlaky();
    undo->PushInitialState();
    Edit(-2.0f);
    // The first try sees 4 and then 8 bytes and fails; the second sees 4 throughout.
    flaky.unstable = 1;
    Edit(-3.0f);
    EXPECT_EQ(undo->GetHistory().size(), 3u) << "the second try";
    // Both tries see 4 and then 8 bytes.
    flaky.unstable = 2;
    Edit(-4.0f);
    EXPECT_EQ(undo->GetHistory().size(), 3u) << "two failures: no step";
    for (const auto& snapshot : undo->GetHistory()) {
        EXPECT_EQ(snapshot->size(), Controller().GetStateController()->GetSnapshotSize());
    }
    // The live gain is -4 but the newest snapshot holds -3, so one undo lands on -2.
    undo->Undo();
    EXPECT_FLOAT_EQ(Gain().GetValue(), -2.0f);
}

TEST_F(UndoRedoControllerTest, PushesWhileARestoreRunsAreIgnored)
{
    FlakyElement& flaky = AddFlaky();
    undo->PushInitialState();
    Edit(-2.0f);
    Edit(-3.0f);
    // A listener that records a step for every change it sees, the restore's too.
    flaky.onRead = [this] { undo->PushState(true); };
    // A push accepted during this restore would drop the entry with -3, and the redo below would
    // have nothing to return to.
    undo->Undo();
    EXPECT_EQ(undo->GetHistory().size(), 3u);
    EXPECT_TRUE(undo->CanRedo());
    undo->Redo();
    EXPECT_FLOAT_EQ(Gain().GetValue(), -3.0f);
    EXPECT_FALSE(undo->CanRedo());
    undo->PushState(true);
    EXPECT_EQ(undo->GetHistory().size(), 4u) << "outside a restore pushes count again";
}

} // namespace
