/*
 * Drives an edit field through a headless window set-up and checks how typed text becomes stored
 * text and an optional value. The fixture builds a canvas, a host frame and one field, and logs
 * the field's signals in order, so tests compare the log to see what was reported as well as the
 * result. Text takes two routes: SetText from code, which logs "changed", and typing or an Alt
 * click, which logs "edited". Number parsing is also checked without the fixture, by a table of
 * cases.
 */
#include "ui/composite/Edit.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/EditingFrame.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/window/Messages.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Key = UI::VirtualKey;

// "10<separator>0" for the user's decimal separator.
std::string Decimal(const char* whole, const char* fraction)
{
    // The separator is asked for at run time, so the expected strings follow the same setting as
    // the field.
    return std::string(whole) + String::DecimalSeparator() + fraction;
}

// Members are destroyed in reverse order, so the field goes before the frame and canvas it was
// built on, and the headless windows go last. Keep that order when adding members.
class EditFixture : public testing::Test {
protected:
    EditFixture()
    {
        canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, TextFixture::Mono()));
        edit = std::make_unique<UI::Edit>(host.frame.get(), nullptr, "Field", "", false);
        edit->SetPosition(30, 20);
        // Shown() is read while the signal fires, so an entry holds the text as interpreted:
        // typing 12.345 with a range of 0 to 10 logs 10.0.
        edit->TextEdited.connect([this] { log.push_back("edited " + Shown()); });
        edit->TextChanged.connect([this] { log.push_back("changed " + Shown()); });
        edit->EditStarted.connect([this] { log.push_back("started"); });
        edit->AltClicked.connect([this] { log.push_back("alt"); });
    }
    ~EditFixture() override { windows->SetKeyState(Platform::Window::VK_MENU, false, false); }
    std::string Shown() const { return edit->GetText().CStr(); }
    // A minimum above the maximum, as in Range(1, 0, false), means no range. Only the limits are
    // written here, so set them before the text they should apply to.
    void Range(float lo, float hi, bool hex)
    {
        edit->numeric.minimum = lo;
        edit->numeric.maximum = hi;
        edit->numeric.hexadecimal = hex;
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"EditTest"};
    EditingFrame host {windows, canvas};
    std::unique_ptr<UI::Edit> edit;
    std::vector<std::string> log;
};

using Edit = EditFixture;

// A field starts at 100 x 20 where it stands, and the bounds a layout or its owner gives it are
// taken; a size set on purpose is kept through later layouts.
TEST_F(Edit, TakesTheBoundsItsOwnerGives)
{
    // Rect is left, right, top, bottom with inclusive ends: 30 + 100 - 1 = 129 and 20 + 20 - 1 =
    // 39.
    EXPECT_EQ(edit->GetBounds(), (UI::Rect {30, 129, 20, 39}));
    edit->SetBounds(49, 50, 180, 18);
    EXPECT_EQ(edit->GetBounds(), (UI::Rect {49, 228, 50, 67}));
    edit->SetSize(60, 18);
    // The position is taken but 200 x 30 is not: the field stays 60 x 18, so it ends at 59 and 17.
    edit->SetBounds(0, 0, 200, 30);
    EXPECT_EQ(edit->GetBounds(), (UI::Rect {0, 59, 0, 17}));
}

} // namespace

TEST(EditNumbers, TextIsReadByTheRangeAndShownAsStored)
{
    // An empty value means the text gave no number. In hexadecimal mode text without a prefix
    // stays as typed ("abc", "nan"), while a prefix without valid digits clears it ("0xg", "$").
    struct Case {
        float lo, hi;
        bool hex;
        const char* typed;
        std::string shown;
        std::optional<float> value;
    } cases[] = {
        {0, 10, false, "12.345", Decimal("10", "0"), 10.0f},
        {0, 10, false, "-3", Decimal("0", "0"), 0.0f},
        {0, 10, false, "2,5", Decimal("2", "5"), 2.5f},
        {0, 255, true, "$ff", "0xff", 255.0f},
        {0, 255, true, "0x1ff", "0xff", 255.0f}, // clamped, and shown as clamped
        {0, 255, true, "0x0x1f", "0x1f", 31.0f}, // every prefix goes
        {0, 255, true, "abc", "abc", std::nullopt},
        {0, 255, false, "abc", "", std::nullopt},
        {0, 255, true, "0xg", "", std::nullopt},
        {0, 255, true, "$", "", std::nullopt},
        // Not numbers: beyond 32 bits, infinities, NaN, hexadecimal floating point.
        {0, 1e12f, true, "0x100000000", "", std::nullopt},
        {0, 1e12f, true, "0xffffffff", "0xffffffff", 4294967295.0f},
        {0, 10, false, "inf", "", std::nullopt},
        {0, 10, false, "-infinity", "", std::nullopt},
        {0, 10, false, "nan", "", std::nullopt},
        {0, 10, false, "1e999", "", std::nullopt},
        {0, 10, false, "0x1p3", "", std::nullopt},
        {0, 10, true, "nan", "nan", std::nullopt},
        // No range: any text as it is.
        {1, 0, true, "12.345", "12.345", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        String text(c.typed);
        // No row expects 99, so a call that left the old value in place would fail every row.
        std::optional<float> value = 99.0f;
        // The text is both input and output: it is rewritten in place to what the field would
        // show.
        UI::Edit::ParseNumeric({c.lo, c.hi, 1, c.hex}, text, value);
        EXPECT_EQ(std::string(text.CStr()), c.shown);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Edit, ConfirmedTextIsInterpretedAndAlwaysReported)
{
    AutomationTesting::SetActive(true);
    Range(0, 10, false);
    edit->forbiddenCharacters = {'#'};
    // The typed answer is set up before the key, because the edit opens and closes within
    // OnKeyDown: the value is there and IsEditing is false right after it.
    host.TypeAndAccept(u"12.345");
    EXPECT_TRUE(edit->OnKeyDown(Key::kF2, 0, 0));
    EXPECT_EQ(edit->GetValue(), 10.0f);
    EXPECT_FALSE(edit->IsEditing());
    // The same text again: reported again, unchanged.
    host.TypeAndAccept(u"10");
    EXPECT_TRUE(edit->OnKeyDown(Key::kKeypadEnter, 0, 0));
    // A cancelled edit logs "started" but no "edited", and the value stays 10.
    host.TypeAndCancel(u"3");
    EXPECT_TRUE(edit->OnKeyDown(Key::kF2, 0, 0));
    // Plain Return is not handled and opens nothing, unlike keypad Enter, so the log holds three
    // starts rather than four.
    EXPECT_FALSE(edit->OnKeyDown(Platform::Window::VK_RETURN, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string> {"started", "edited " + Decimal("10", "0"), "started",
                                              "edited " + Decimal("10", "0"), "started"}));
    EXPECT_EQ(edit->GetValue(), 10.0f);
    const auto& records = AutomationTesting::GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, "EditText");
    EXPECT_EQ(records[0].text, "InLineEdit");
    AutomationTesting::SetActive(false);
    // Forbidden characters never reach the text, numeric or not.
    Range(1, 0, false);
    host.TypeAndAccept(u"a#b");
    edit->OnKeyDown(Key::kF2, 0, 0);
    EXPECT_EQ(Shown(), "ab");
}

TEST_F(Edit, HexadecimalEntryThroughTheBox)
{
    Range(0, 255, true);
    host.TypeAndAccept(u"$ff");
    edit->OnKeyDown(Key::kF2, 0, 0);
    EXPECT_EQ(Shown(), "0xff");
    EXPECT_EQ(edit->GetValue(), 255.0f);
    EXPECT_EQ(edit->GetTextChild()->GetLabelText(), String("0xff"));
    // 0x1ff is 511, clamped to 255, so the text is written again as 0xff.
    host.TypeAndAccept(u"0x1ff");
    edit->OnKeyDown(Key::kF2, 0, 0);
    EXPECT_EQ(Shown(), "0xff");
}

TEST_F(Edit, AltClickRestoresTheDefaultOrSignals)
{
    Range(0, 10, false);
    edit->SetText("4");
    // SetText has logged a "changed" entry, which would break the empty-log check below.
    log.clear();
    edit->inlineEditing = false;
    EXPECT_TRUE(edit->OnMouseDown(
        TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt))); // no default: nothing to restore
    EXPECT_EQ(edit->GetValue(), 4.0f);
    EXPECT_TRUE(log.empty());
    edit->defaultValue = 2.5f;
    EXPECT_TRUE(edit->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt)));
    EXPECT_EQ(edit->GetValue(), 2.5f);
    // With the signal on, the click logs only "alt"; the default is not restored a second time.
    // The one "edited" entry comes from the click before.
    edit->altClickSignal = true;
    EXPECT_TRUE(edit->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt)));
    EXPECT_EQ(log, (std::vector<std::string> {"edited " + Decimal("2", "5"), "alt"}));
}

TEST_F(Edit, SetTextNotifiesOnlyAChange)
{
    edit->SetText("same");
    edit->SetText("same");
    Range(0, 10, false);
    // "five" is no number within a range, so the text becomes empty. That differs from "same" and
    // is logged as a change to nothing, while the repeated "same" above logged nothing.
    edit->SetText("five");
    EXPECT_EQ(log, (std::vector<std::string> {"changed same", "changed "}));
    EXPECT_FALSE(edit->GetValue());
}

TEST_F(Edit, ElidedTextShowsItselfAsTheToolTip)
{
    edit->elide = true;
    edit->SetText("A text far too wide for a field of a hundred pixels");
    EXPECT_TRUE(edit->IsElided());
    // Only the label is shortened; GetText still returns the full string, which the tool tip then
    // shows.
    EXPECT_NE(edit->GetTextChild()->GetLabelText(), edit->GetText());
    EXPECT_EQ(edit->GetToolTip(), edit->GetText());
    edit->SetText("Short");
    EXPECT_FALSE(edit->IsElided());
    EXPECT_EQ(edit->GetToolTip(), "");
    EXPECT_EQ(edit->GetTextChild()->GetBounds().left, edit->margin);
}

TEST_F(Edit, DisabledDimsTo120)
{
    edit->SetEnabled(false);
    EXPECT_EQ(edit->GetSubtreeAlpha(), 120);
    edit->SetEnabled(true);
    EXPECT_EQ(edit->GetSubtreeAlpha(), 255);
    // Disabling and enabling again leaves the starting size of 100 x 20 alone.
    EXPECT_EQ(edit->Width(), 100);
    EXPECT_EQ(edit->Height(), 20);
}
