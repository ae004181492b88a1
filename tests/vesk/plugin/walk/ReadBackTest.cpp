#include "ReadBack.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadBack, ForgivesWhatOcrConfusesButNotALostStroke)
{
    struct Case {
        std::vector<std::string> captions;
        const char* text;
        std::vector<std::string> unread;
    };
    const Case cases[] = {
        // Case, punctuation and O/0, l/I/i/1 are forgiven.
        {{"Gain", "0.0", "LFO 1", "Voices:"}, "gain\nO.O  LF0 l voices", {}},
        // A stem or a bowl lost is not.
        {{"Gain", "Fine", "Glide", "Pitch"}, "Gam Fme Glde Ptch", {"Gain", "Fine", "Glide", "Pitch"}},
        // Each word of the text reads for one caption: a caption shown twice needs two.
        {{"Edit", "Edit", "Edit"}, "Edit Edit", {"Edit"}},
        // Every word of a caption, in any order the page gives them.
        {{"Loop Start", "Pitch Mode"}, "Loop Mode\nPitch", {"Loop Start"}},
        // Ink beside a long word reads as letters; a short word needs a word of its own.
        {{"Restart", "AT"}, "Restartk ATTACK", {"AT"}},
        // An exact word is taken before a longer one holding it.
        {{"Delay", "Delay"}, "Delayy Delay", {}},
        // A caption of punctuation alone cannot be read back.
        {{"-"}, "- -", {"-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBack::Unread(c.captions, c.text), c.unread) << c.text;
}

} // namespace
