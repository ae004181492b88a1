/*
 * Drives a multi-line edit box with window messages in a headless window system and checks its
 * text, caret, wrapping, size limit, pasting and scroll bar. Open comes first in each test: it
 * makes the parent window and the box, sets the font and gives the box the focus. Type, Key and
 * SetText then change the box, and Text and Caret ask it for the outcome.
 */
#include "ui/platform/MultilineEditBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/Clipboard.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace W = Platform::Window;

namespace {

// A box in a plain window, in DejaVu Sans Mono 12, with room for `columns` characters a line.
class MultilineEditBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }

    void Open(int columns, int height = 100)
    {
        // Two letters less one gives the step from character to character, free of anything the
        // measure adds once per string.
        advance = font->GetStringWidth("MM") - font->GetStringWidth("M");
        W::WindowDescription description;
        description.rect = {0, 599, 0, 399};
        parent = windows->CreateWindow(description, [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(parent, true, true);
        // Besides the columns there are two pixels on each side, the scroll bar and one spare
        // pixel, too little for another character. With 10 columns the eleventh has to wrap.
        const int width = columns * advance + 2 * 2 + UI::Native::kMultilineEditScrollBarWidth + 1;
        box = UI::Native::CreateMultilineEditBox(parent, {10, 10 + width - 1, 10, 10 + height - 1});
        ASSERT_NE(box, 0u);
        windows->Send(box, W::WM_SETFONT, reinterpret_cast<uint64_t>(font.get()), 0);
        windows->ShowWindow(box, true, false);
        windows->SetFocus(box);
    }
    void Type(std::u16string_view text)
    {
        for (char16_t c : text) {
            // A line break goes in as the Enter key. The rest is sent one UTF-16 unit at a time,
            // so an emoji arrives as two WM_CHAR messages.
            if (c == u'\n')
                Key(W::VK_RETURN);
            else
                windows->Send(box, W::WM_CHAR, c, 0);
        }
    }
    void Key(uint32_t key, bool shift = false, bool control = false)
    {
        // WM_KEYDOWN carries only the key, so the modifiers are set as key state, and released
        // afterwards lest they leak into the next key.
        windows->SetKeyState(W::VK_SHIFT, shift, false);
        windows->SetKeyState(W::VK_CONTROL, control, false);
        windows->Send(box, W::WM_KEYDOWN, key, 0);
        windows->SetKeyState(W::VK_SHIFT, false, false);
        windows->SetKeyState(W::VK_CONTROL, false, false);
    }
    void SetText(const std::u16string& text)
    {
        windows->Send(box, W::WM_SETTEXT, 0, reinterpret_cast<int64_t>(text.c_str()));
    }
    std::u16string Text() const
    {
        // The length leaves out the closing null, hence the extra unit; the resize cuts it off
        // again.
        const int64_t length = windows->Send(box, W::WM_GETTEXTLENGTH, 0, 0);
        std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
        const int64_t copied = windows->Send(box, W::WM_GETTEXT, buffer.size(),
                                             reinterpret_cast<int64_t>(buffer.data()));
        buffer.resize(static_cast<size_t>(copied));
        return buffer;
    }
    // The end of the selection is in the high 16 bits; with nothing selected it equals the start.
    int Caret() const { return static_cast<int>((windows->Send(box, W::EM_GETSEL, 0, 0) >> 16) & 0xFFFF); }
    void MoveCaret(int at) { windows->Send(box, W::EM_SETSEL, static_cast<uint64_t>(at), at); }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"MultilineEditBoxTest"};
    std::unique_ptr<UI::Font> font = std::make_unique<UI::Font>(&canvas, TextFixture::Mono());
    int advance = 0;
    W::Handle parent = 0;
    W::Handle box = 0;
};

TEST_F(MultilineEditBox, EnterBreaksTheLineAndBackspaceJoinsIt)
{
    Open(20);
    Type(u"ab\ncd");
    EXPECT_EQ(Text(), u"ab\ncd");
    // Typing left the caret at 5. Home takes it to 3, and Backspace removes the line feed at 2.
    Key(W::VK_HOME);
    Key(W::VK_BACK);
    EXPECT_EQ(Text(), u"abcd");
    EXPECT_EQ(Caret(), 2);
}

// Lines wrap after the last blank that fits, else after the last character that does; the
// caret moves between the lines as shown.
TEST_F(MultilineEditBox, LinesWrapAtTheBoxWidth)
{
    // In the first case the blank at 9 still fits, so the second line starts at 10. In the last,
    // the second line holds 5 to 14 and wraps at 15, so End stops at 14.
    struct Case {
        std::u16string text;
        int down;    // where Down from 0 lands
        int lineEnd; // where End then lands
    } const table[] = {
        {u"aaaa bbbb cccc", 10, 14},
        {u"abcdefghijklmno", 10, 15},
        // End stops before a wrap: the wrap point itself shows at the next line's start.
        {u"aaaa\nbbbbbbbbbbbb", 5, 14},
    };
    Open(10);
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        SetText(c.text);
        MoveCaret(0);
        Key(W::VK_DOWN);
        EXPECT_EQ(Caret(), c.down);
        Key(W::VK_END);
        EXPECT_EQ(Caret(), c.lineEnd);
    }
    // Up keeps the column.
    SetText(u"aaaa bbbb cccc");
    MoveCaret(13);
    Key(W::VK_UP);
    EXPECT_EQ(Caret(), 3);
}

// The text stays within 64 KiB of UTF-8, and a character that does not fit is left out whole.
TEST_F(MultilineEditBox, TextNeverGrowsBeyondTheLimit)
{
    Open(40);
    SetText(std::u16string(70000, u'x'));
    EXPECT_EQ(Text().size(), UI::Native::kMultilineEditLimit);
    Type(u"y");
    EXPECT_EQ(Text().size(), UI::Native::kMultilineEditLimit);

    // Three bytes are free. The emoji needs four, so neither of its surrogates may stay; the
    // accented letter needs two and goes in at 0.
    SetText(std::u16string(UI::Native::kMultilineEditLimit - 3, u'x'));
    MoveCaret(0);
    Type(u"\U0001F600");
    EXPECT_EQ(Text().size(), UI::Native::kMultilineEditLimit - 3);
    Type(u"\u00e9");
    EXPECT_EQ(Text().front(), u'\u00e9');
}

TEST_F(MultilineEditBox, PasteKeepsLineBreaksAsLineFeeds)
{
    Open(40);
    // CR LF and a lone CR each become one line feed, and character 1 is dropped. The literal is
    // split because \x01d would read as one hex escape.
    Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(box), {}, {},
                             String("a\r\nb\rc\x01"
                                    "d\n"));
    Key('V', false, true);
    EXPECT_EQ(Text(), u"a\nb\ncd\n");
}

// A text taller than the box scrolls to keep the caret in view; the thumb shows where.
TEST_F(MultilineEditBox, TallTextsScrollWithTheCaret)
{
    Open(20, 60);
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"line\n";
    SetText(text);
    const int width = windows->GetClientRect(box).Width();
    const int height = windows->GetClientRect(box).Height();
    const auto thumbAt = [&](int y) {
        const std::vector<uint32_t>* front = windows->GetFrontBuffer(box);
        return front != nullptr && (*front)[static_cast<size_t>(y) * width + width - 8] == 0xFFC2C2C2u;
    };
    EXPECT_TRUE(thumbAt(3));
    EXPECT_FALSE(thumbAt(height - 3));
    // Ctrl+End goes to 200, behind 40 lines of 5 units each.
    Key(W::VK_END, false, true);
    EXPECT_EQ(Caret(), static_cast<int>(text.size()));
    EXPECT_FALSE(thumbAt(3));
    EXPECT_TRUE(thumbAt(height - 3));
}

} // namespace
