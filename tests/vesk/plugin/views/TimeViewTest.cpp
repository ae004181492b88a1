#include "vesk/views/TimeView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/TimeController.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/pools/XFadeTable.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskScrubText.h"

#include "ui/controls/Button.h"
#include "ui/controls/Text.h"

#include "ViewFixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

class TimeViewTest : public ViewTest::Fixture {
protected:
    UI::TimeView& Make(int width = 1000)
    {
        view = new UI::TimeView(&frame, rootView.get(), &Controller());
        view->SetBounds(0, 0, width, 27);
        return *view;
    }
    // Pool 0 with a sample, in the real-time stretch mode that makes it ready for a selection.
    void LoadReadyPool()
    {
        LoadPool(0, 44100);
        Element().SetParamValue(1, String("Pool0_Pitch_Mode"),
                                DSP::ElementParamValue(DSP::Vesk::Sample::kPitchVennicRT));
        Controller().GetPoolController(0)->RefreshFromElement();
        Controller().GetTimeController()->Refresh();
    }
    // Whether an edit started rendering the pool again; waits the render out.
    bool Rerendered()
    {
        const bool started = Controller().HasExtractionTimer();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Controller().HasExtractionTimer() && std::chrono::steady_clock::now() < deadline) {
            Controller().PollExtraction();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return started;
    }
    int X(const char* child) const { return view->GetChild(String(child))->GetBounds().left; }

    UI::TimeView* view = nullptr;
};

TEST_F(TimeViewTest, TheLayoutSizesEveryChildAndTheParameterFieldsKeepItsToolTips)
{
    UI::TimeView& v = Make();
    // A caption keeps the layout's width unless its text, in the view's font, is wider.
    const auto text = [&v](const char* name, int x, int w, const char* tip) {
        const auto* caption = dynamic_cast<const UI::Text*>(v.GetChild(String(name)));
        const int fit = caption ? std::max(w, caption->MeasureString(caption->GetLabelText())) : w;
        return LayoutRow {name, "UI::Text", x, 4, fit, 12, {{"ToolTip", tip}}};
    };
    const auto button = [](const char* name, int x, const char* tip) {
        return LayoutRow {name, "Pixmap Button", x, -1, 9, 15, {{"ToolTip", tip}}};
    };
    const auto field = [](const char* name, const char* type, int x, const char* tip) {
        return LayoutRow {name, type, x, 4, 45, 15, {{"ToolTip", tip}}};
    };
    ExpectLayout(
        v, "Layout_TimeView",
        {text("Loop Start Text", 8, 41, "Position (in samples) where looping begins"),
         field("Loop Start Frame", "UI::VeskDoubleScrubText", 76, "Position (in samples) where looping begins"),
         field("Loop End Frame", "UI::VeskDoubleScrubText", 194, "Position (in samples) where looping ends"),
         text("Loop End Text", 130, 37, "Position (in samples) where looping ends"),
         button("LoopStartPlus", 62, "Increase loop start by 1 sample"),
         button("LoopStartMinus", 54, "Decrease loop start by 1 sample"),
         button("LoopEndPlus", 180, "Increase loop end by 1 sample"),
         button("LoopEndMinus", 172, "Decrease loop end by 1 sample"),
         text("Start Offset Text", 248, 25,
              "Position (in samples) from the beginning of the selection where audio will begin playback"),
         field("Start Offset", "UI::VeskScrubText", 304,
               "Position in samples from the beginning of the selection where audio will begin playback"),
         button("OffsetPlus", 286, "Increase start offset by 1 sample"),
         button("OffsetMinus", 278, "Decrease start offset by 1 sample"),
         text("Start Delay Text", 483, 24, "Sets a delay between Note On and playback start"),
         {"Start Delay",
          "UI::VeskScrubText",
          538,
          4,
          45,
          15,
          {{"ToolTip", "Controls the delay from hitting a note to the playback beginning"}}},
         button("DelayPlus", 520, "Increase sample start delay by 1 sample"),
         button("DelayMinus", 512, "Decrease sample start delay by 1 sample"),
         text("XFade Text", 358, 40, "Amount of cross fading (in samples) between the loop start and end"),
         field("XFade Length", "UI::VeskScrubText", 429,
               "Amount of cross fading in samples between the loop start and end"),
         button("XFadePlus", 411, "Increase cross fade length by 1 sample"),
         button("XFadeMinus", 403, "Decrease cross fade length by 1 sample")});
    // As built, before the check loaded the layout again.
    UI::TimeView& built = Make();
    EXPECT_EQ(built.GetXFadeLength()->GetToolTip(),
              String("Amount of cross fading in samples between the loop start and end"));
    EXPECT_EQ(built.GetChild(String("XFade Text"))->GetToolTip(),
              String("Amount of cross fading (in samples) between the loop start and end"));
    EXPECT_EQ(v.GetStartDelay()->dragStep, 10.0f);
    EXPECT_EQ(v.GetXFadeLength()->dragStep, 10.0f);
    EXPECT_FALSE(v.GetStartOffset()->dragStep.has_value());
    EXPECT_EQ(v.GetField(4), v.GetXFadeLength());
    EXPECT_EQ(v.GetField(5), v.GetStartDelay());
}

TEST_F(TimeViewTest, TheRowStartsFromTheCentreOffsetAndChainsLeftToRight)
{
    UI::TimeView& v = Make();
    const struct {
        int width, start;
    } cases[] = {{1000, 8}, {1400, 95}, {1201, 8}, {1210, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        v.SetBounds(0, 0, c.width, 27);
        EXPECT_EQ(X("Loop Start Text"), c.start);
        // Right edge (x + w - 1) plus the gap: the caption (41 wide, or its text's width when
        // that is wider), 9-wide buttons, 45-wide fields.
        const int caption = v.GetChild(String("Loop Start Text"))->GetBounds().right;
        EXPECT_GE(caption, c.start + 40);
        EXPECT_EQ(X("LoopStartMinus"), caption + 6);
        EXPECT_EQ(X("LoopStartPlus"), caption + 6 + 8);
        EXPECT_EQ(X("Loop Start Frame"), caption + 6 + 8 + 8 + 6);
        EXPECT_EQ(v.GetChild(String("LoopStartPlus"))->GetBounds().top, -1);
    }
    // Loop end, cross-fade, offset, delay follow in that order.
    EXPECT_LT(X("Loop End Frame"), X("XFade Text"));
    EXPECT_LT(X("XFade Length"), X("Start Offset Text"));
    EXPECT_LT(X("Start Offset"), X("Start Delay Text"));
    EXPECT_EQ(X("XFade Length"), v.GetChild(String("XFadePlus"))->GetBounds().right + 10);
    v.SetProperty<int>("Arrow Gap", 3);
    EXPECT_EQ(X("LoopStartPlus"), X("LoopStartMinus") + 8 + 3);
}

// Our captions are wider than the face the layout was drawn for, and the strip of a 1080 x 630
// editor (506 pixels) narrower than the row: the delay ran past the strip's end. A row that does
// not fit narrows its spacers, then its fields (never below seven digits' 36 pixels), then its
// start; one that fits keeps the spacers and fields it was given.
TEST_F(TimeViewTest, ARowTooWideForTheStripNarrowsToEndInsideIt)
{
    UI::TimeView& v = Make();
    const char* const row[] = {"Loop Start Text",   "LoopStartMinus", "LoopStartPlus", "Loop Start Frame",
                               "Loop End Text",     "LoopEndMinus",   "LoopEndPlus",   "Loop End Frame",
                               "XFade Text",        "XFadeMinus",     "XFadePlus",     "XFade Length",
                               "Start Offset Text", "OffsetMinus",    "OffsetPlus",    "Start Offset",
                               "Start Delay Text",  "DelayMinus",     "DelayPlus",     "Start Delay"};
    const auto right = [&v](const char* name) { return v.GetChild(String(name))->GetBounds().right; };
    const struct {
        int width;
        bool fits, narrowed;
    } cases[] = {{1000, true, false}, {640, true, false}, {596, true, true}, {506, true, true}, {200, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        v.SetBounds(0, 0, c.width, 27);
        const int gap = X("Start Offset Text") - right("XFade Length");
        EXPECT_EQ(gap < 10, c.narrowed) << gap;
        for (int id = 1; id <= 5; ++id) {
            const int width = v.GetField(id)->Width();
            EXPECT_TRUE(c.narrowed ? width >= 36 && width <= 45 : width == 45) << id << ": " << width;
        }
        // In order, none over its neighbour, whatever fits; a plus button shares its minus
        // button's last column (the arrow gap is 0).
        for (size_t i = 1; i < std::size(row); ++i) {
            const bool plus = std::string(row[i]).find("Plus") != std::string::npos;
            EXPECT_GE(X(row[i]), right(row[i - 1]) + (plus ? 0 : 1)) << row[i];
        }
        EXPECT_GE(X("Loop Start Text"), 0);
        if (c.fits) {
            EXPECT_LE(right("Start Delay"), c.width - 1 - 4);
        }
    }
    // Widened again, the row takes back its spacers and fields.
    v.SetBounds(0, 0, 1000, 27);
    EXPECT_EQ(X("Start Offset Text") - right("XFade Length"), 10);
    EXPECT_EQ(v.GetStartDelay()->Width(), 45);
}

// A narrowed row still shows every digit: a field never narrows below its value's text, and the row
// is laid out again when a value grows past its field or shrinks back.
TEST_F(TimeViewTest, ANarrowedFieldKeepsEveryDigitOfItsValue)
{
    UI::TimeView& v = Make();
    v.SetBounds(0, 0, 506, 27);
    UI::VeskDoubleScrubText& end = *v.GetLoopEnd();
    const int narrowed = end.Width();
    ASSERT_LT(narrowed, 45) << "the strip no longer narrows its fields at this width";
    const auto everyValueFits = [&] {
        for (UI::VeskDoubleScrubText* field : {v.GetLoopStart(), v.GetLoopEnd()})
            EXPECT_GE(field->Width(), field->TextWidth());
        for (UI::VeskScrubText* field : {v.GetStartOffset(), v.GetXFadeLength(), v.GetStartDelay()})
            EXPECT_GE(field->Width(), field->TextWidth());
    };
    const struct {
        double value;
        bool wider;
    } cases[] = {{12345678.0, true}, {123456789.0, true}, {1234.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        end.SetRange(0.0, 1e9, false);
        end.SetValue(c.value);
        everyValueFits();
        EXPECT_EQ(end.Width() > narrowed, c.wider) << end.Width();
        EXPECT_LE(v.GetStartDelay()->GetBounds().right, 506 - 1 - 4) << "the row ran past the strip";
        if (c.value == 12345678.0)
            Painted(v).Save("time-view-eight-digits.png");
    }
}

TEST_F(TimeViewTest, LoopValuesAreRoundedAndCrossFadesClampedAndTruncatedBeforeTheEngine)
{
    LoadReadyPool();
    UI::TimeView& v = Make();
    Painted(v).Save("time-view.png");
    const struct {
        double value;
        uint64_t stored;
    } loops[] = {{100.5, 101}, {100.4, 100}, {2000.0, 2000}};
    for (const auto& c : loops) {
        SCOPED_TRACE(c.value);
        v.OnLoopStartChanged(c.value);
        EXPECT_EQ(Controller().GetTimeController()->GetLoopStart(), c.stored);
    }
    const struct {
        float length;
        uint32_t table;
    } fades[] = {{6000000.0f, 5760000u}, {100.9f, 100u}, {-5.0f, 0u}, {0.0f, 0u}};
    for (const auto& c : fades) {
        SCOPED_TRACE(c.length);
        v.OnXFadeLengthChanged(c.length);
        const auto table = Element().GetPoolXFadeTable(0);
        EXPECT_EQ(table ? table->Size() : 0u, c.table);
    }
}

TEST_F(TimeViewTest, OffsetAndCrossFadeEditsRenderThePoolAgainWhenTheyEndAndTheDelayNever)
{
    LoadReadyPool();
    UI::TimeView& v = Make();
    ASSERT_FALSE(Rerendered());
    v.GetStartOffset()->focusGained();
    EXPECT_TRUE(Rerendered());
    // The edit itself ends with a render of its own, so that the new offset is what sounds.
    for (UI::VeskScrubText* field : {v.GetStartOffset(), v.GetXFadeLength()}) {
        SCOPED_TRACE(field->GetName().CStr());
        field->SetValue(field->GetValue() + 50.0);
        field->DragEnded();
        EXPECT_TRUE(Rerendered());
        field->KeyEditEnded();
        EXPECT_TRUE(Rerendered());
    }
    dynamic_cast<UI::Button*>(v.GetChild(String("OffsetPlus")))->Clicked();
    EXPECT_TRUE(Rerendered());
    v.GetStartDelay()->focusGained();
    v.GetStartDelay()->DragEnded();
    EXPECT_FALSE(Rerendered());
    v.GetLoopStart()->userValueChanged(5.0f);
    EXPECT_TRUE(Rerendered());
}

TEST_F(TimeViewTest, SelectingAnotherPoolRebindsTheFieldsAndAnEmptyPoolHidesThem)
{
    LoadPool(0, 44100);
    Element().SetParamValue(1, String("Pool2_Start_Offset"), DSP::ElementParamValue(1234.0f));
    UI::TimeView& v = Make();
    EXPECT_TRUE(v.GetStartOffset()->IsVisible());
    EXPECT_EQ(v.GetChild(String("Loop Start Text"))->GetAlpha(), 255);

    Controller().SelectPool(2);
    v.Refresh();
    EXPECT_EQ(v.GetStartOffset()->GetValue(), 1234.0);
    // Edits now reach pool 2's parameters and leave pool 0's alone.
    v.GetXFadeLength()->SetValue(500.0);
    EXPECT_EQ(std::get<float>(Element().GetParamValue(1, String("Pool2_XFade_Length"))), 500.0f);
    EXPECT_EQ(std::get<float>(Element().GetParamValue(1, String("Pool0_XFade_Length"))), 176.0f);
    EXPECT_FALSE(v.GetStartOffset()->IsVisible());
    EXPECT_FALSE(v.GetChild(String("DelayPlus"))->IsVisible());
    EXPECT_EQ(v.GetChild(String("Loop Start Text"))->GetAlpha(), 100);
}

} // namespace
