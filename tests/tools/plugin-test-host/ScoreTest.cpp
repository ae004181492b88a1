/*
 * Feeds short score texts to ParseScore and checks which half of its result comes back: a Score,
 * or a ScoreError whose message carries a line number. A good text becomes timed events packed as
 * MIDI words, parameter settings in a list of their own, and an end frame. Seconds turn into
 * frames through the sample rate given as the second argument, while a number ending in f is a
 * frame count already. Events, settings and the end share one time order, so a line that steps
 * back is refused whichever kind it follows.
 */
#include "Score.h"

#include <gtest/gtest.h>

namespace {

using PluginHost::ParseScore;
using PluginHost::Score;
using PluginHost::ScoreError;

TEST(ScoreTest, ReadsEventsTimesAndComments)
{
    const auto parsed = ParseScore("# four notes\n"
                                   "0 on 60 100\n"
                                   "22016f cc 7 127\n"
                                   "0.5 off 60   # half a second\n"
                                   "\n"
                                   "1.0000113 on 127 0\n"
                                   "end 2\n",
                                   44100.0);
    // The message after << is evaluated only when the check fails, so std::get<ScoreError> does
    // not throw on a parsed score. A failure also leaves the test before std::get<Score> below
    // could throw.
    ASSERT_TRUE(std::holds_alternative<Score>(parsed)) << std::get<ScoreError>(parsed).Message();
    const Score& score = std::get<Score>(parsed);
    ASSERT_EQ(score.events.size(), 4u);
    EXPECT_EQ(score.events[0].frame, 0u);
    // Status, key and velocity fill the word from the top byte down and the lowest byte stays
    // zero: 0x90, 60 as 0x3C, 100 as 0x64.
    EXPECT_EQ(score.events[0].word, 0x903C6400u);
    EXPECT_EQ(score.events[1].frame, 22016u);
    EXPECT_EQ(score.events[1].word, 0xB0077F00u);
    EXPECT_EQ(score.events[2].frame, 22050u);
    // An off line gives a key alone, so the velocity byte is zero.
    EXPECT_EQ(score.events[2].word, 0x803C0000u);
    EXPECT_EQ(score.events[3].frame, 44100u); // 44100.4983 rounds down
    EXPECT_EQ(score.endFrame, 88200u);
}

TEST(ScoreTest, TheWheelAndChannelPressureReadAsTheirMIDIWords)
{
    // Equal times are allowed: pairs of events share frames 0, 10 and 20.
    const auto parsed = ParseScore(
        "0 bend -8192\n0 bend 0\n10f bend 8191\n10f bend -1\n20f at 0\n20f at 127\nend 30f\n", 44100.0);
    ASSERT_TRUE(std::holds_alternative<Score>(parsed)) << std::get<ScoreError>(parsed).Message();
    const Score& score = std::get<Score>(parsed);
    // The wheel's 14 bits from the centre at 8192, low seven bits first.
    const uint32_t words[] = {0xE0000000u, 0xE0004000u, 0xE07F7F00u, 0xE07F3F00u, 0xD0000000u, 0xD07F0000u};
    // Must stop the test on a mismatch, since the loop indexes both lists by the size of words.
    // For bend -1 the sum is 8191, or 0x1FFF: low seven bits 0x7F, high seven 0x3F, hence
    // 0xE07F3F00. Pressure has one data byte, so 127 lands in the second byte and the third is
    // zero.
    ASSERT_EQ(score.events.size(), std::size(words));
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(score.events[i].word, words[i]) << i;
    EXPECT_EQ(score.events[2].frame, 10u);
}

// A setting keeps the rest of its line, spaces inside a name or a value included, counts in the
// score's time order and keeps its side: "param" the UI side's, "automate" the audio side's.
TEST(ScoreTest, ParameterSettingsKeepTheirNameAndValueWhole)
{
    // 0.5 seconds and 22050f are the same frame at 44100, so the second setting does not go back
    // in time and the two keep their line order.
    const auto parsed = ParseScore("0 on 60 100\n"
                                   "0.5 param Vesk Pool0_Pitch_Mode=Vennic RT   # mid-note\n"
                                   "22050f\tparam  Vesk Pool0_Gain=-6 \n"
                                   "0.75 automate Vesk Pool0_Pitch_Mode=Resample\n"
                                   "1 on 62 100\n"
                                   "end 2\n",
                                   44100.0);
    ASSERT_TRUE(std::holds_alternative<Score>(parsed)) << std::get<ScoreError>(parsed).Message();
    const Score& score = std::get<Score>(parsed);
    ASSERT_EQ(score.settings.size(), 3u);
    EXPECT_EQ(score.settings[0].frame, 22050u);
    EXPECT_EQ(score.settings[0].setting, "Vesk Pool0_Pitch_Mode=Vennic RT");
    EXPECT_FALSE(score.settings[0].audioSide);
    EXPECT_EQ(score.settings[1].frame, 22050u);
    // Tabs and blanks around the setting are dropped, as is the trailing one; only those inside it
    // count.
    EXPECT_EQ(score.settings[1].setting, "Vesk Pool0_Gain=-6");
    EXPECT_FALSE(score.settings[1].audioSide);
    EXPECT_EQ(score.settings[2].frame, 33075u);
    EXPECT_EQ(score.settings[2].setting, "Vesk Pool0_Pitch_Mode=Resample");
    EXPECT_TRUE(score.settings[2].audioSide);
    // Settings stay out of the event list, which holds just the two notes.
    EXPECT_EQ(score.events.size(), 2u);
}

TEST(ScoreTest, SecondsRoundHalfAwayFromZero)
{
    // At 4 frames a second these times fall exactly on halves. The first tells the rule apart: 0.5
    // becomes 1, where rounding half to even or cutting off would give 0.
    const auto parsed = ParseScore("0.125 on 1 1\n0.375 on 2 1\n0.5 on 3 1\nend 1\n", 4.0);
    ASSERT_TRUE(std::holds_alternative<Score>(parsed));
    const Score& score = std::get<Score>(parsed);
    EXPECT_EQ(score.events[0].frame, 1u); // 0.5 frames
    EXPECT_EQ(score.events[1].frame, 2u); // 1.5 frames
    EXPECT_EQ(score.events[2].frame, 2u);
}

TEST(ScoreTest, ABadLineStopsWithItsNumberAndReason)
{
    // Comment lines count towards the number, and a missing end is reported one past the last
    // line. Some texts lack an end as well, yet the earlier fault is the one named. Messages quote
    // the bad word as written, such as 12ff with both its letters.
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"0 on 60\nend 1\n", "score:1: \"on\" takes 2 numbers"},
        {"0 on 60 128\nend 1\n", "score:1: velocity must be 0 to 127, not \"128\""},
        {"# c\n0 hum 1\n", "score:2: unknown event \"hum\""},
        {"1 on 1 1\n0.5 off 1\n", "score:2: time goes back"},
        {"x on 1 1\n", "score:1: bad time \"x\""},
        {"-1 on 1 1\n", "score:1: bad time \"-1\""},
        {"12ff on 1 1\n", "score:1: bad frame count \"12ff\""},
        {"0 cc 200 1\n", "score:1: controller must be 0 to 127, not \"200\""},
        {"2 on 1 1\nend 1\n", "score:2: the end comes before the last event"},
        {"end 1\n0 on 1 1\n", "score:2: nothing may follow \"end\""},
        {"end\n", "score:1: \"end\" takes one time"},
        {"0 on 1 1\n", "score:2: no \"end\" line"},
        {"0 bend 8192\nend 1\n", "score:1: bend must be -8192 to 8191, not \"8192\""},
        {"0 bend -8193\nend 1\n", "score:1: bend must be -8192 to 8191, not \"-8193\""},
        {"0 bend -\nend 1\n", "score:1: bend must be -8192 to 8191, not \"-\""},
        {"0 bend 0.5\nend 1\n", "score:1: bend must be -8192 to 8191, not \"0.5\""},
        {"0 bend 1 2\nend 1\n", "score:1: \"bend\" takes one number"},
        {"0 at 128\nend 1\n", "score:1: pressure must be 0 to 127, not \"128\""},
        {"0 at\nend 1\n", "score:1: \"at\" takes one number"},
        {"1 at 5\n0 bend 0\n", "score:2: time goes back"},
        {"0 param Vesk Pool0_Gain\nend 1\n", "score:1: \"param\" takes NAME=VALUE"},
        {"0 param =1\nend 1\n", "score:1: \"param\" takes NAME=VALUE"},
        {"0 param\nend 1\n", "score:1: \"param\" takes NAME=VALUE"},
        {"0 automate Vesk Pool0_Gain\nend 1\n", "score:1: \"automate\" takes NAME=VALUE"},
        {"1 param Vesk Pool0_Gain=0\n0.5 on 1 1\n", "score:2: time goes back"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseScore(c.text, 44100.0);
        // An accepted text ends the whole table here, because reading its error would throw; a
        // wrong message below lets the remaining cases run.
        ASSERT_TRUE(std::holds_alternative<ScoreError>(parsed)) << c.text;
        EXPECT_EQ(std::get<ScoreError>(parsed).Message(), c.message) << c.text;
    }
}

} // namespace
