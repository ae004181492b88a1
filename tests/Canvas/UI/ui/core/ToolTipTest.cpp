#include "ui/core/ToolTip.h"

#include "Canvas/UI/support/TextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sizes itself to its lines and counts how often it had to.
struct LinesTip : UI::ToolTip {
    using ToolTip::ToolTip;
    void Draw(UI::DrawContext&) override {}
    void UpdateSize() override { ++sized; }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const String& line : GetLines())
            out.emplace_back(line.CStr());
        return out;
    }
    int sized = 0;
};

struct Tip : TextFixture::Canvas {
    // The pixel width that fits exactly n characters of the monospaced font.
    int Fits(unsigned n) const { return font->GetStringWidth(String(std::string(n, 'M').c_str())); }
    LinesTip tip {&frame, nullptr};
};

TEST_F(Tip, WrapsAfterSpacesAndHyphensAndCutsLongWordsOneCharacterEarly)
{
    struct Case {
        const char* text;
        unsigned fits; // characters that fit the maximum width; 0: less than one
        bool wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"short\ntext", 40, true, {"short", "text"}},
        {"abcd efgh", 6, true, {"abcd ", "efgh"}},
        {"well-known words", 8, true, {"well-", "known ", "words"}},
        {"abcdefghij", 4, true, {"abc", "def", "ghij"}},
        {"ab\nabcdefgh", 4, true, {"ab", "abc", "def", "gh"}},
        {"abcdefghij", 4, false, {"abcdefghij"}},
        {"abc", 0, true, {"a", "b", "c"}},
        // Characters, not bytes: a cut never splits a UTF-8 sequence.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, true, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.fits);
        LinesTip fresh(&frame, nullptr);
        fresh.SetMaxWidth(c.fits == 0 ? 1 : Fits(c.fits));
        fresh.SetWrap(c.wrap);
        fresh.SetText(c.text);
        EXPECT_EQ(fresh.Lines(), c.lines);
        EXPECT_EQ(fresh.sized, 1);
    }
}

TEST_F(Tip, WrappingStopsAfterItsLastRound)
{
    // One character per round: the rounds end with the rest of the text on the last line.
    tip.SetMaxWidth(1);
    tip.SetWrap(true);
    tip.SetText(std::string(1005, 'x').c_str());
    ASSERT_EQ(tip.GetLineCount(), size_t(UI::ToolTip::kMaxWrapRounds) + 1);
    EXPECT_EQ(tip.GetLine(0), "x");
    EXPECT_EQ(tip.GetLine(1000), "x");
    EXPECT_EQ(tip.GetLine(1001), "xxxx");
}

TEST_F(Tip, TheSameTextIsNotLaidOutAgain)
{
    tip.SetMaxWidth(Fits(6));
    tip.SetWrap(true);
    tip.SetText("abcd efgh");
    tip.SetMaxWidth(Fits(40));
    tip.SetText("abcd efgh");
    EXPECT_EQ(tip.sized, 1);
    EXPECT_EQ(tip.Lines(), (std::vector<std::string> {"abcd ", "efgh"}));
    EXPECT_EQ(tip.GetText(), "abcd efgh");
}

TEST_F(Tip, LinesTheirWidestWidthAndSpacing)
{
    EXPECT_EQ(tip.GetMaxLineWidth(), 0);
    EXPECT_EQ(tip.GetLine(0), "");
    tip.SetText("ab\nabcd\nabc");
    EXPECT_EQ(tip.GetMaxLineWidth(), font->GetStringWidth("abcd"));
    EXPECT_EQ(tip.GetLine(1), "abcd");
    EXPECT_EQ(tip.GetLine(3), "");
    EXPECT_EQ(tip.GetLineSpacing(), -2);
    tip.SetLineSpacingAdjustment(-1);
    EXPECT_EQ(tip.GetLineSpacing(), -3);

    // The font index picks the canvas font that measures and wraps.
    auto wide = std::make_shared<UI::Font>(&canvas, TextFixture::Mono(24.0f));
    canvas.SetFont(1, wide);
    LinesTip big(&frame, nullptr);
    big.SetFontIndex(1u);
    big.SetMaxWidth(Fits(6));
    big.SetWrap(true);
    big.SetText("abcd efgh");
    int widest = 0;
    for (const String& line : big.GetLines())
        widest = std::max(widest, wide->GetStringWidth(line));
    EXPECT_EQ(big.GetMaxLineWidth(), widest);
    EXPECT_GT(big.GetLineCount(), 2u);
}

} // namespace
