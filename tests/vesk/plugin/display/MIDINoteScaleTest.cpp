/*
 * Checks how a note scale maps MIDI notes to pixels and back, across and down the screen, and how
 * limits, range and size affect each other. Each test builds its own scale; Keyboard gives it the
 * same notes, and a width or height then fixes the pixels per note.
 */
#include "SignalLog.h"

#include "vesk/display/MIDINoteScale.h"

#include <gtest/gtest.h>

using DisplayTest::SignalLog;
using Pixels = value_range<int>;

namespace {

// The on-screen keyboard's scale: 88 notes from A0.
UI::MIDINoteScale& Keyboard(UI::MIDINoteScale& scale)
{
    // The limits go first, because setting limits leaves the visible range empty.
    scale.SetLimits({21, 109});
    scale.SetRange({21, 109});
    return scale;
}

} // namespace

TEST(MIDINoteScaleTest, HorizontalKeysFillTheWidth)
{
    UI::MIDINoteScale scale(String("MIDI Note Scale"), 440.0f, UI::MIDINoteScale::kHorizontal);
    Keyboard(scale).SetWidth(881);
    EXPECT_EQ(scale.PixelsPerNoteHorizontal(), 10);
    EXPECT_EQ(scale.NoteToPixels(21), (Pixels {0, 10}));
    EXPECT_EQ(scale.NoteToPixels(22), (Pixels {10, 20}));
    EXPECT_EQ(scale.NoteToPixels(108), (Pixels {870, 880}));
    EXPECT_EQ(scale.PixelToNote(0).value, 21.0f);
    EXPECT_EQ(scale.PixelToNote(880).value, 109.0f);
    // The 88 notes span 880 pixels, so pixel 445 is 21 + 44.5 = 65.5.
    EXPECT_NEAR(scale.PixelToNote(445).value, 65.5f, 1e-4);
    EXPECT_FALSE(scale.PixelToNote(900).valid);
    EXPECT_FALSE(scale.PixelToNote(-1).valid);
}

TEST(MIDINoteScaleTest, VerticalKeysPutHighNotesOnTop)
{
    UI::MIDINoteScale scale(String("MIDI Note Scale"), 440.0f, UI::MIDINoteScale::kVertical);
    Keyboard(scale).SetHeight(177);
    EXPECT_EQ(scale.PixelsPerNoteVertical(), 2);
    EXPECT_EQ(scale.NoteToPixels(109), (Pixels {0, 2}));
    EXPECT_EQ(scale.NoteToPixels(21), (Pixels {176, 178}));
    EXPECT_EQ(scale.PixelToNote(0).value, 109.0f);
    EXPECT_EQ(scale.PixelToNote(176).value, 21.0f);
}

TEST(MIDINoteScaleTest, RangesAndSizes)
{
    UI::MIDINoteScale scale(String("MIDI Note Scale"), 442.0f, UI::MIDINoteScale::kHorizontal);
    SignalLog log;
    log.Watch(scale.rangeChanged, "changed");
    EXPECT_EQ(scale.GetReferencePitch(), 442.0f);
    // Without a visible range there are no pixels per note.
    EXPECT_EQ(scale.PixelsPerNoteHorizontal(), 0);
    EXPECT_EQ(scale.NoteToPixels(60), (Pixels {0, 0}));
    Keyboard(scale);
    scale.SetLimits({0, 127});
    EXPECT_TRUE(scale.GetRange().IsEmpty());
    scale.SetRange({21, 109});
    scale.SetRange({21, 109});
    // Five limit and range calls give two signals; repeating a range that is already set adds
    // none.
    EXPECT_EQ(log.Take().size(), 2u);
    scale.SetWidth(0);
    EXPECT_EQ(scale.GetWidth(), 1);
}
