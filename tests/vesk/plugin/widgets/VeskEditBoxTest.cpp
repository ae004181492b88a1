/*
 * Checks how an edit box sizes itself, places its caption, paints and reports presses, depending
 * on its style. Boxes are built directly under a 400 by 300 root window, or made from layout XML
 * where creation by type name matters. The tests then read back bounds, painted pixels and click
 * counts. Where the style allows, expected heights are worked out from the inner text control, so
 * they follow the font's size.
 */
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/plugin/ProductWidgetTypes.h"

#include "vesk/widgets/RegisterWidgetTypes.h"

#include "ui/controls/Text.h"
#include "ui/core/Layout.h"

#include "WidgetFixture.h"

#include <tinyxml2.h>

namespace {

using Box = UI::VeskEditBox;

struct EditBoxTest : WidgetFixture {
    EditBoxTest()
    {
        PutSolid("UI/png/Skin/Buttons/button_off.png", 57, 25, 0xFFC02020u);
        RegisterWidgetTypes(canvas);
        root.SetBounds(0, 0, 400, 300);
    }
    bool Apply(const char* text)
    {
        // A parse failure is recorded here but does not stop the test, so the caller still has to
        // assert the returned result.
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(text), tinyxml2::XML_SUCCESS);
        return UI::Layout::ApplyDocument(String(), document, &frame, &root);
    }
    UI::Window root {&frame, nullptr, "Root"};
};

TEST_F(EditBoxTest, HeightsFollowTheStyleAndOnlyMultiLineTakesALayoutsHeight)
{
    const struct {
        const char* what;
        int style;
        bool multiLine;
        int extra; // over the inner text's height, or -1: the given height
        int lockedAt;
    } cases[] = {{"Default", Box::Default, false, 6, 0},
                 {"MIDI CC", Box::MIDICC, false, 1, 0},
                 {"Popup", Box::Popup, false, -1, 25},
                 {"multi-line", Box::Default, true, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Box box(&frame, &root, "E", "", "", c.style, c.multiLine);
        EXPECT_EQ(box.Width(), 150);
        // A locked height wins, then the given height of 20, then the text's height plus the
        // extra. A default box with text 13 high would expect 19; Popup expects 25 although its
        // extra is -1; multi-line expects 20.
        const int expected = c.lockedAt != 0 ? c.lockedAt : c.extra < 0 ? 20 : box.GetTextChild()->Height() + c.extra;
        EXPECT_EQ(box.Height(), expected);
        box.SetBounds(5, 5, 90, 44);
        EXPECT_EQ(box.Width(), 90);
        EXPECT_EQ(box.Height(), c.multiLine ? 44 : expected);
    }
}

TEST_F(EditBoxTest, TheCaptionSitsSixPixelsLeftOfTheBoxExceptForMidiCc)
{
    ASSERT_TRUE(Apply(R"(<KvCanvasLayout-1><NewChild Type="Edit Box" Name="Name" X="200" Y="40" Width="120" Height="90">
        <Property Name="Label" Type="String" Value="Preset"/></NewChild></KvCanvasLayout-1>)"));
    auto* box = dynamic_cast<Box*>(root.GetChild("Name"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Width(), 120);
    EXPECT_EQ(box->Height(), box->GetTextChild()->Height() + 6);
    UI::Text* label = box->GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelText(), String("Preset"));
    // The text came after the bounds: the caption grew where it stood, to be placed at the next move.
    EXPECT_EQ(label->GetBounds().left, 200 - 5);
    box->SetPosition(210, 40);
    // The move puts the caption's right edge at 204 and its top two pixels below the box's top of
    // 40.
    EXPECT_EQ(label->GetBounds().right, 210 - 6);
    EXPECT_EQ(label->GetBounds().top, 42);

    Box cc(&frame, &root, "CC", "", "", Box::MIDICC);
    cc.GetLabelWindow()->SetPosition(1, 1);
    cc.SetBounds(100, 100, 40, 20);
    EXPECT_EQ(cc.GetLabelWindow()->GetBounds().left, 1);
}

TEST_F(EditBoxTest, AnEmptyMidiCcFieldStillDrawsThreeDashes)
{
    Box cc(&frame, &root, "CC", "", "", Box::MIDICC);
    cc.GetTextChild()->SetColor(0xFF00FF00u);
    cc.SetBounds(0, 0, 30, cc.Height());
    const Painted painted(cc);
    const int x0 = (30 - 10) / 2;
    // With the box 30 wide, x0 is 10 and the dashes fall on 10-11, 14-15 and 18-19. The loop runs
    // from 9 to 21, so the gaps and both outer sides are checked as black too.
    for (int x = x0 - 1; x < x0 + 12; ++x) {
        const int phase = x - x0;
        const bool dash = phase >= 0 && phase < 10 && phase % 4 < 2;
        EXPECT_EQ(painted.At(x, 9), dash ? 0xFF00FF00u : kBlack) << x;
    }
    EXPECT_EQ(painted.At(x0, 8), kBlack); // no fill, no frame
}

TEST_F(EditBoxTest, DefaultFieldsFillInsideTheirFrameAndPressesAreReported)
{
    Box box(&frame, &root, "E", "", "abc");
    box.SetBounds(10, 10, 60, box.Height());
    const Painted painted(box);
    painted.Save("product-edit-box.png");
    EXPECT_EQ(painted.At(0, 0), 0xFF000000u | (Palette("EditBoxNormalBorderColor") & 0xFFFFFFu));
    EXPECT_NE(painted.At(2, box.Height() - 2), kBlack);
    int clicks = 0;
    box.clicked.connect([&] { ++clicks; });
    box.inlineEditing = false;
    Click({20, 15});
    EXPECT_EQ(clicks, 1);

    // Caret positions: none for an empty field, 0 left of the text, the length past it.
    EXPECT_EQ(box.GetCharacterIndexAt({0, 5}), std::optional<int>(0));
    // These points are relative to the box: 59 is the last column of its width of 60, beyond the
    // end of the three letters.
    EXPECT_EQ(box.GetCharacterIndexAt({59, 5}), std::optional<int>(3));
    Box empty(&frame, &root, "Empty");
    EXPECT_EQ(empty.GetCharacterIndexAt({5, 5}), std::nullopt);
}

} // namespace
