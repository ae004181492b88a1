/*
 * Checks how a multi-line text control breaks its text into lines, places them and sizes itself to
 * them. Each laid-out line is a child text control of its own, and the tests read the result from
 * those children or call the breaking step directly through a helper. Widths are mostly given as
 * multiples of one character's advance, which makes the expected breaks countable by hand. For a
 * proportional font, a slow reference breaker that measures every prefix supplies the expected
 * lines instead.
 */
#include "ui/controls/MultiText.h"

#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MultiTextTest = TextFixture::Canvas;

// The two vectors run in parallel: offsets[i] is the left indent of texts[i].
struct Broken {
    std::vector<std::string> texts;
    std::vector<int> offsets;
};

// Breaks the text without touching the control's own lines, measuring with its first line. The
// control must therefore already be laid out; with no lines, at(0) throws.
Broken Break(const UI::MultiText& multi, const String& text, int width)
{
    const UI::MultiText::Lines lines = multi.BreakLines(text, width, *multi.GetLines().at(0));
    Broken out;
    for (const String& line : lines.texts)
        out.texts.emplace_back(line.CStr());
    out.offsets = lines.offsets;
    return out;
}

// The callers here all leave defer off, so the control returned has its lines at once, as Break
// requires.
std::unique_ptr<UI::MultiText> Make(UI::Frame& frame, const String& text, bool noWrap = false,
                                    UI::Justification justification = UI::Justification::kLeft, bool defer = false)
{
    return std::make_unique<UI::MultiText>(&frame, nullptr, "Multi", text, std::nullopt, noWrap, justification, 3,
                                           std::nullopt, defer);
}

TEST_F(MultiTextTest, ConstructionLaysOutAt100By30WithNamedHiddenLines)
{
    auto multi = Make(frame, "one\ntwo", false, UI::Justification::kLeft);
    EXPECT_FALSE(multi->IsEnabled());
    EXPECT_EQ(multi->Width(), 100);
    EXPECT_EQ(multi->Height(), 30);
    ASSERT_EQ(multi->GetLines().size(), 2u);
    EXPECT_EQ(multi->GetLines()[0]->GetName(), "Text 0");
    EXPECT_EQ(multi->GetLines()[1]->GetName(), "Text 1");
    EXPECT_EQ(multi->GetLines()[1]->GetLayoutMode(), UI::Window::kLayoutHidden);
    EXPECT_EQ(multi->GetLines()[1]->GetAuxiliaryValue(), 1);
    // The second line starts exactly one line height down, so the line spacing is zero unless it
    // is set.
    EXPECT_EQ(multi->GetLines()[1]->GetBounds().top, font->GetLineHeight());
    EXPECT_EQ(multi->GetChildren().size(), 2u);
}

TEST_F(MultiTextTest, BreakingTable)
{
    auto multi = Make(frame, "x");
    // A width of 5 * a holds five characters. In "aaa   bbb" the sixth, a space, no longer fits
    // and the line breaks there; trimming then removes the spaces on both sides. With 3 * a + 1
    // the spare pixel is no room for a fourth character, so "abcdefgh" goes in threes.
    const int a = advance;
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
        std::vector<int> offsets;
    } cases[] = {
        // A newline splits whatever the width.
        {"word\nother", 1000, {"word", "other"}, {0, 0}},
        {"word\nother", 6 * a, {"word", "other"}, {0, 0}},
        // Spaces at a wrap end neither line.
        {"aaa   bbb", 5 * a, {"aaa", "bbb"}, {0, 0}},
        // A word longer than the width splits before the character that no longer fits.
        {"abcdefgh", 3 * a + 1, {"abc", "def", "gh"}, {0, 0, 0}},
        // Width 0 or less: the whole text, newline included, on one line.
        {"a b\nc", 0, {"a b\nc"}, {0}},
        {"", 50, {""}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Broken broken = Break(*multi, c.text, c.width);
        EXPECT_EQ(broken.texts, c.lines);
        EXPECT_EQ(broken.offsets, c.offsets);
    }
}

// The lines as the layout has always chosen them, each fitted by measuring its every prefix on
// its own: the first prefix wider than the line breaks it at the last space before, else before
// its last character (a first character too wide is a line of its own).
std::vector<std::string> GreedyLines(const UI::Text& measurer, std::string rest, int width)
{
    // UTF-8 continuation bytes have the top bits 10. Skipping them keeps prefixes and splits on
    // character boundaries.
    const auto continuation = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; };
    std::vector<std::string> lines;
    const auto trimmed = [](const std::string& line) { return std::string(String(line.c_str()).Trimmed().CStr()); };
    // pos is the prefix length in bytes. It runs up to and including rest.size(), so the whole
    // remainder is measured before it is accepted as the last line.
    for (size_t pos = 0; pos <= rest.size();) {
        if (pos < rest.size() && continuation(rest[pos])) {
            ++pos;
            continue;
        }
        // The prefix is measured from its start each time, so kerning between neighbouring
        // characters counts.
        if (measurer.MeasureString(String(rest.substr(0, pos).c_str())) <= width) {
            ++pos;
            continue;
        }
        size_t split = std::string::npos, space = std::string::npos;
        // Walks back from the end of the prefix that is too wide. The first character start found
        // is the fallback split; the search for a space includes that last character itself.
        for (size_t i = pos; i-- > 0;) {
            if (continuation(rest[i]))
                continue;
            if (split == std::string::npos)
                split = i;
            if (rest[i] == ' ') {
                space = i;
                break;
            }
        }
        // A space at index 0 is no place to break: nothing would be cut off, and the loop would
        // repeat with the same remainder.
        if (space != std::string::npos && space > 0)
            split = space;
        const bool alone = split == 0;
        // The first character alone is too wide, so it is taken whole: for a two-byte character
        // split moves from 1 to 2.
        if (alone)
            for (split = 1; split < rest.size() && continuation(rest[split]); ++split) {}
        lines.push_back(trimmed(rest.substr(0, split)));
        // After a break at a space the remainder still begins with that space. It counts in the
        // next line's measured width and is only trimmed from the stored text.
        rest = rest.substr(split);
        pos = 0;
        // Without this return, a text ending in such a lone character would gain an empty last
        // line.
        if (alone && rest.empty())
            return lines;
    }
    lines.push_back(trimmed(rest));
    return lines;
}

// A proportional face with kerned pairs, names of many lengths and widths down to less than a
// character: the lines are those of measuring every prefix on its own.
TEST_F(MultiTextTest, LongLinesWrapAsEveryPrefixMeasuredAlone)
{
    UI::FontDescription sans("", 13.0f, 1);
    sans.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
    canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, sans));
    auto multi = Make(frame, "x");
    // Mixes kerning pairs with a two-byte and a four-byte character, so a split inside a character
    // would show up as a difference.
    const std::string word = "AVAWAT Tolvane caf\xC3\xA9 \xF0\x9F\x8E\xB9iiii WWWW To.";
    for (const size_t length : {0u, 1u, 7u, 40u, 300u, 2000u}) {
        std::string name;
        // Whole words are appended, so length is a minimum. At 0 the name stays empty and the text
        // begins with a space.
        while (name.size() < length)
            name += word;
        for (const int width : {1, 9, 60, 297, 1000}) {
            const std::string text = name + " has detected an error.  This could be caused by " + name;
            SCOPED_TRACE(testing::Message() << length << " " << width);
            EXPECT_EQ(Break(*multi, text.c_str(), width).texts, GreedyLines(*multi->GetLines().at(0), text, width));
        }
        // A run without spaces can only be split between characters. Length 0 gives the empty
        // text, which is still one line.
        std::string wide(length, 'W');
        EXPECT_EQ(Break(*multi, wide.c_str(), 297).texts, GreedyLines(*multi->GetLines().at(0), wide, 297));
    }
}

TEST_F(MultiTextTest, ATabGivesTheWrappedLinesAHangingIndentUntilTheNextNewline)
{
    auto multi = Make(frame, "x");
    const int indent = font->GetStringWidth("1.") + 2;
    // The tab is dropped from the text and sets the indent to the width before it plus 2. "1.aa
    // bb" would need seven advances, so it wraps after "aa". The indent does not narrow the
    // wrapped lines: "bb cc" takes five advances and is fitted against the full six.
    const Broken broken = Break(*multi, "1.\taa bb cc\nzz yy", 6 * advance);
    EXPECT_EQ(broken.texts, (std::vector<std::string> {"1.aa", "bb cc", "zz yy"}));
    EXPECT_EQ(broken.offsets, (std::vector<int> {0, indent, 0}));
}

TEST_F(MultiTextTest, ACharacterWiderThanTheLineIsALineOfItsOwn)
{
    auto multi = Make(frame, "x");
    // Narrower than any character: every line still takes one, and the walk ends.
    const Broken broken = Break(*multi, "ab\xC3\xA9", 1);
    // The two-byte character stays in one piece, and no empty line follows it.
    EXPECT_EQ(broken.texts, (std::vector<std::string> {"a", "b", "\xC3\xA9"}));
}

TEST_F(MultiTextTest, JustificationPlacesLines)
{
    const String text = "1.\taaa bbb ccc";
    const int w = 100;
    const int indent = font->GetStringWidth("1.") + 2;
    for (auto justification : {UI::Justification::kLeft, UI::Justification::kCenter, UI::Justification::kRight}) {
        auto multi = Make(frame, text, false, justification);
        // Seven advances hold "1.aaa" but not "1.aaa bbb", which makes at least one wrapped line
        // with an indent.
        multi->SetBounds(0, 0, 7 * advance, 30);
        const auto& lines = multi->GetLines();
        ASSERT_GE(lines.size(), 2u);
        const int width = multi->Width();
        for (size_t i = 0; i < lines.size(); ++i) {
            const int lw = lines[i]->Width();
            const int offset = i == 0 ? 0 : indent;
            const int expected = justification == UI::Justification::kLeft     ? offset
                                 : justification == UI::Justification::kCenter ? width / 2 - lw / 2
                                                                               : offset + width - lw;
            EXPECT_EQ(lines[i]->GetBounds().left, expected) << int(justification) << " line " << i;
        }
        (void)w;
    }
}

TEST_F(MultiTextTest, NoWrapSplitsOnlyAtNewlinesAndFitsTheWidestLine)
{
    auto multi = Make(frame, "a rather long first line\nshort", true);
    ASSERT_EQ(multi->GetLines().size(), 2u);
    EXPECT_EQ(multi->Width(), font->GetStringWidth("a rather long first line"));
    EXPECT_EQ(multi->Height(), 2 * font->GetLineHeight());
    // The argument is a line index counted from zero, so this fits the width to "short".
    multi->SizeToFitWidth(1u);
    EXPECT_EQ(multi->Width(), font->GetStringWidth("short"));
    multi->SizeToFitWidth(5u); // past the lines: nothing
    EXPECT_EQ(multi->Width(), font->GetStringWidth("short"));
}

TEST_F(MultiTextTest, HeightForLinesCountsSpacingBetweenThem)
{
    auto multi = Make(frame, "x");
    multi->SetLineSpacing(-3);
    // The height is for the number of lines asked for, though the control has one. Three lines
    // have two gaps: 2 * -3 = -6.
    multi->SizeToFitHeight(3u);
    EXPECT_EQ(multi->Height(), 3 * font->GetLineHeight() - 6);
}

// A text far taller than the window: only the lines that reach into its height, partly shown
// ones included; the whole text again once the option is off.
TEST_F(MultiTextTest, ShownLinesOnlyLaysOutWhatReachesIntoTheHeight)
{
    std::string words;
    for (int i = 0; i < 2000; ++i)
        words += "word ";
    auto multi = Make(frame, String(""));
    multi->SetShownLinesOnly(true);
    multi->SetText(String(words.c_str()));
    // Line i starts at i * step and is laid out when that is less than the height. At step * 3 the
    // fourth line would start just outside; one more pixel lets it in. A height of 0 still keeps
    // one line.
    const int step = font->GetLineHeight() + multi->GetLineSpacing();
    const struct {
        int height;
        size_t lines;
    } cases[] = {{step * 3, 3}, {step * 3 + 1, 4}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        multi->SetBounds(0, 0, 100, c.height);
        EXPECT_EQ(multi->GetLines().size(), c.lines) << c.height;
    }
    // The shown lines are those the whole layout has first.
    multi->SetBounds(0, 0, 100, step * 3);
    // Copied into strings, so the comparison below does not depend on line controls that a new
    // layout may replace.
    const std::vector<std::string> shown {multi->GetLines()[0]->GetText().CStr(),
                                          multi->GetLines()[2]->GetText().CStr()};
    multi->SetShownLinesOnly(false);
    EXPECT_EQ(multi->GetLines().size(), Break(*multi, String(words.c_str()), 100).texts.size());
    // Shows that the full layout is back; equal counts alone would not say that there are many
    // lines.
    EXPECT_GT(multi->GetLines().size(), 100u);
    EXPECT_EQ(std::string(multi->GetLines()[0]->GetText().CStr()), shown[0]);
    EXPECT_EQ(std::string(multi->GetLines()[2]->GetText().CStr()), shown[1]);
    // Breaking alone stops at the count asked for, however the lines end.
    for (const char* text : {"a\nb\nc\nd", "aaaa bbbb cccc dddd", "abcdefghijklmnopqrstuvwxyz"})
        EXPECT_EQ(multi->BreakLines(String(text), 4 * advance, *multi->GetLines()[0], 2).texts.size(), 2u) << text;
}

// Setting the property changes the justification in use, but SetJustification changes only the one
// in use. After Right through the property and kCenter through the setter, the two differ.
TEST_F(MultiTextTest, PropertiesRelayoutButSetJustificationLeavesTheProperty)
{
    auto multi = Make(frame, "one");
    ASSERT_TRUE(multi->SetText("one\ntwo\nthree"));
    EXPECT_EQ(multi->GetLines().size(), 3u);
    ASSERT_TRUE(
        canvas.GetPropertySerializer().DeserializeProperty(*multi, "Justification", "MultiTextJustification", "Right"));
    EXPECT_EQ(multi->GetJustification(), UI::Justification::kRight);
    multi->SetJustification(UI::Justification::kCenter);
    EXPECT_EQ(multi->GetJustification(), UI::Justification::kCenter);
    EXPECT_EQ(multi->GetProperty<UI::Justification>("Justification").ValueOr(UI::Justification::kLeft),
              UI::Justification::kRight);

    // Colour and opacity reach every line.
    multi->SetColor(0xFF123456u);
    // The colour is checked on the lines after this refresh, whereas the opacity set next needs
    // none.
    multi->RefreshStyleTree(false);
    multi->SetAlpha(99);
    for (const auto& line : multi->GetLines()) {
        EXPECT_EQ(line->GetColorProperty(), 0xFF123456u);
        EXPECT_EQ(line->GetAlpha(), 99);
    }
}

// With deferral on and a hidden parent, construction creates neither lines nor children. The
// direct Draw call, made once the parent is shown, builds both lines.
TEST_F(MultiTextTest, DeferredLayoutWaitsUntilShownAndDrawn)
{
    UI::Window parent(&frame, nullptr, "Parent");
    parent.Hide();
    UI::MultiText multi(&frame, &parent, "Multi", "a\nb", std::nullopt, false, UI::Justification::kLeft, 3,
                        std::nullopt, true);
    EXPECT_TRUE(multi.GetLines().empty());
    EXPECT_TRUE(multi.GetChildren().empty());
    parent.Show();
    TextFixture::Recorder recorder;
    multi.Draw(recorder);
    EXPECT_EQ(multi.GetLines().size(), 2u);
}

} // namespace
