// Test labels: editor slow
// A held note's play-head in the editor: the audio side's play positions reach the pool's
// overlay through the idle step, move on while the note plays, and are drawn in the screenshot.
#include "EditorSceneFixture.h"

#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include <algorithm>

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

    // The screenshot shows the line where the overlay keeps it. The screenshot's settling ticks the
    // clock on, and queued positions fall due meanwhile: the line lies between where the head was
    // before it and where it is after.
    const int32_t before = Columns().front();
    const std::shared_ptr<UI::DIBits> picture = Screenshot("editor-playhead.png");
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(Columns().empty());
    const int32_t after = Columns().front();
    const UI::Rect overlay = Pool()->GetOverlay()->GetFrameRect();
    int best = 0, rows = 0;
    for (int32_t column = std::min(before, after) - 2; column <= std::max(before, after) + 2; ++column) {
        const int x = overlay.left + column;
        int lit = 0;
        rows = 0;
        for (int y = overlay.top + 2; y <= overlay.bottom - 2; y += 4, ++rows)
            lit += x >= 0 && x < picture->Width() && (picture->At(x, y) & 0xFFFFFFu) == 0xD8D8D8u;
        best = std::max(best, lit);
    }
    EXPECT_GT(best, rows * 3 / 4) << "no play-head line between columns " << before << " and " << after
                                  << " in the screenshot";

    // Released and played out, the play-head goes away.
    Midi({0x80300000u}, {0});
    EXPECT_TRUE(PumpUntil([&] { return Columns().empty(); }, [&] { Play(); }));
}

} // namespace
