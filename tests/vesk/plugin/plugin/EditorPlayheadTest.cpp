// Test labels: editor slow
// A held note's play-head in the editor: the audio side's play positions reach the pool's
// overlay through the idle step, move on while the note plays, and are drawn in the screenshot.
#include "EditorSceneFixture.h"

#include "vesk/sampleeditor/EditorSelectionOverlay.h"

namespace {

class EditorPlayhead : public EditorSceneFixture {
protected:
    void StartAudio()
    {
        ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
        uint32_t active[2] = {1, 0};
        ASSERT_EQ(Call(20, 0, slot, active), kPluginOk);
    }
    // About 12 ms of audio between two UI ticks.
    void Play()
    {
        for (int block = 0; block < 8; ++block)
            ASSERT_EQ(Block(64), kPluginOk);
    }
    std::vector<int32_t> Columns() { return Pool()->GetOverlay()->GetPlayheadColumns(); }
};

TEST_F(EditorPlayhead, AHeldNoteMovesItsPlayHeadAcrossThePool)
{
    BringInScene(PluginHost::Selection {0.0, kSeconds, 20.0, 20000.0});
    StartAudio();
    OpenEditor();
    ASSERT_TRUE(Columns().empty()) << "nothing plays yet";

    Midi({0x90307F00u}, {0});
    ASSERT_TRUE(PumpUntil([&] { return !Columns().empty(); }, [&] { Play(); })) << "no play-head appeared";
    const int32_t first = Columns().front();
    EXPECT_EQ(Columns().size(), 1u) << "one voice, one play-head";
    ASSERT_TRUE(PumpUntil([&] { return !Columns().empty() && Columns().front() >= first + 20; }, [&] { Play(); }))
        << "the play-head stayed at column " << first;

    // The screenshot shows the line where the overlay keeps it.
    const std::shared_ptr<UI::DIBits> picture = Screenshot("editor-playhead.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(Columns().empty());
    const UI::Rect overlay = Pool()->GetOverlay()->GetFrameRect();
    const int x = overlay.left + Columns().front();
    int lit = 0, rows = 0;
    for (int y = overlay.top + 2; y <= overlay.bottom - 2; y += 4, ++rows)
        lit += (picture->At(x, y) & 0xFFFFFFu) == 0xD8D8D8u;
    EXPECT_GT(lit, rows * 3 / 4) << "the play-head's column " << x << " in the screenshot";

    // Released and played out, the play-head goes away.
    Midi({0x80300000u}, {0});
    EXPECT_TRUE(PumpUntil([&] { return Columns().empty(); }, [&] { Play(); }));
}

} // namespace
