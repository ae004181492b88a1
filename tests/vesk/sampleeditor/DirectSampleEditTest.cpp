/*
 * Checks that single samples can be edited by dragging the dots drawn over a waveform. SetUp
 * writes a small WAV file, opens it as a clip, fits the scales to it and puts an overlay on top.
 * The tests then send mouse events to the overlay, ask its handler for dots, hits and cursor, and
 * read the result back from the clip through Frame. A changed time range has to be followed by
 * OnScaleChanged, and an edit by OnDisplayChanged, before the handler's view is looked at again.
 */
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/plugin/controllers/ControllerFixture.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "kvbase/util/OperationStatus.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;
constexpr int kWidth = 1000;
constexpr int kHeight = 221;
// With 200 frames the ramp ends at 19900 / 32768, about 0.61, so no original sample touches the
// limits of -1 and 1 that the drags run into.
constexpr uint32_t kFrames = 200;

// Left a slow ramp, right its negative, as 16-bit samples.
float Left(uint32_t i)
{
    // Dividing by a power of two is exact in a float: frame 10 is 1000 / 32768 and survives the
    // 16-bit file unchanged, which lets the drag test compare untouched samples with ==.
    return float(int(i) * 100) / 32768.0f;
}
float Right(uint32_t i)
{
    return -Left(i);
}

// Read in binary mode, so the comparison is byte for byte.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends the low bytes of v, lowest first, as WAV wants them: 44100 is 0xAC44 and becomes 44 AC
// 00 00. At most 4 bytes, since a shift by 32 is undefined.
void Put(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(char(v >> (8 * i) & 0xFF));
}

// A stereo 16-bit WAV file in pool 0 with a temporary file for edits, under the overlay over real
// controllers; 20 pixels a sample for the first 50 frames unless a test zooms out.
class DirectSampleEditTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        std::string b = "RIFF";
        // The size counts what follows this field: 36 more header bytes and 200 frames of 4 bytes,
        // 836 in all.
        Put(b, 36 + kFrames * 4, 4);
        b += "WAVEfmt ";
        Put(b, 16, 4);
        Put(b, 1, 2);
        Put(b, 2, 2);
        Put(b, 44100, 4);
        Put(b, 44100 * 4, 4);
        Put(b, 4, 2);
        Put(b, 16, 2);
        b += "data";
        Put(b, kFrames * 4, 4);
        for (uint32_t i = 0; i < kFrames; ++i) {
            // The cast through int16_t and the mask keep the two's complement of negative samples:
            // -100 becomes 0xFF9C.
            Put(b, uint32_t(int16_t(std::lround(Left(i) * 32768.0f))) & 0xFFFF, 2);
            Put(b, uint32_t(int16_t(std::lround(Right(i) * 32768.0f))) & 0xFFFF, 2);
        }
        // The stream is a temporary, closed at the end of this statement, so the next line reads
        // the complete file.
        std::ofstream(folder.Std("stereo.wav"), std::ios::binary) << b;
        original = Bytes(folder.Std("stereo.wav"));

        Util::OperationStatus status(String("Opening"));
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = folder.Str("stereo.wav");
        options.tempFolder = folder.Str();
        options.fileType = Velmar::Decode::Wav;
        clip = std::make_shared<Velmar::Clip>(options);
        ASSERT_FALSE(status.failed);
        ASSERT_EQ(clip->GetChannelCount(), 2);
        ASSERT_NE(clip->GetTempFile(), nullptr);
        Element().SetPoolClip(0, clip);

        time.SetLength(kFrames);
        time.SetPixelWidth(kWidth);
        // Both ends are inclusive: 0 to 49 is 50 frames, 20 columns each.
        time.SetVisibleRange({0, 49});
        freq.laneCount = 1;
        freq.SetHeight(kHeight);
        freq.SetScaleType(UI::FreqScale::kLinear);
        freq.SetLimits(0.0f, 22050.0f);
        freq.SetRange({0.0f, 22050.0f});
        amp.laneCount = 1;
        amp.SetHeight(kHeight);
        amp.SetLimits({-1.0f, 1.0f});
        amp.SetRange({-1.0f, 1.0f});
        Controller().GetSelectionController()->SetCurrentTool(int32_t(Tool::TimeSelect));
        overlay = std::make_unique<UI::EditorSelectionOverlay>(&frame, nullptr, "Overlay", &Controller(), &time, &freq,
                                                               &amp, 0);
        overlay->SetBounds(0, 0, kWidth, kHeight);
        overlay->AttachSample(clip);
        overlay->SetDisplayVisibility(true, true);
        Handler().OnDisplayChanged();
    }
    UI::EditorSelectionMouseHandler& Handler() { return overlay->GetMouseHandler(); }
    // Both channels of version 0's frame.
    std::pair<float, float> Frame(uint64_t position)
    {
        // A new reader on each call, so the value comes from the clip as it is now, even in the
        // middle of a drag. It is unregistered before it goes away.
        auto reader = clip->CreateReader(0);
        reader->Seek(position);
        float f[2] = {};
        uint32_t read = 0;
        int error = 0;
        EXPECT_TRUE(clip->ReadInterleaved(reader.get(), 1, f, &read, &error));
        reader->Unregister();
        return {f[0], f[1]};
    }

    HeadlessWindows windows;
    UI::Canvas canvas {"DirectEdit", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::TimeScale time {"Time", 1 << 20, 1};
    UI::FreqScale freq {"Freq", true};
    UI::AmpScale amp {"Amp"};
    FileTestSupport::ScratchFolder folder;
    std::string original;
    std::shared_ptr<Velmar::Clip> clip;
    // Declared last and so destroyed first, while the frame and the scales it was given pointers
    // to still exist.
    std::unique_ptr<UI::EditorSelectionOverlay> overlay;
};

TEST_F(DirectSampleEditTest, DotsShowTheEditChannelFromEightPixelsASample)
{
    ASSERT_EQ(Handler().GetDisplayedSamples().size(), 50u);
    for (uint32_t i : {0u, 1u, 49u})
        EXPECT_NEAR(Handler().GetDisplayedSamples()[i], Left(i), 1e-6) << "channel 0 of frame " << i;
    struct Case {
        // The last visible frame, inclusive, so the number of samples on view is one more.
        uint64_t last;
        size_t dots;
    };
    // 1000 columns over 125 samples is 8 a sample; over 143 it is just under 7.
    for (const Case c : {Case {124, 125}, Case {142, 0}, Case {199, 0}}) {
        time.SetVisibleRange({0, c.last});
        overlay->OnScaleChanged();
        EXPECT_EQ(Handler().GetSampleDots().size(), c.dots) << c.last;
    }
    time.SetVisibleRange({0, 49});
    overlay->OnScaleChanged();
    // Frame 30 is not zero, so halving the amplitude range doubles its distance from the centre
    // line; a sample at zero would stay put. No OnScaleChanged follows the change: the dots must
    // pick up the new range by themselves.
    const int row = Handler().GetSampleDots()[30].y;
    amp.SetRange({-0.5f, 0.5f});
    EXPECT_NE(Handler().GetSampleDots()[30].y, row) << "an amplitude zoom moves the dots";
    time.SetVisibleRange({0, 142});
    overlay->OnScaleChanged();

    // Without dots a press on the waveform starts the current tool.
    const auto before = Controller().GetSelectionController()->GetRegion(0);
    overlay->OnMouseDown(TestMouse::Down({300, 100}, UI::MouseFlag::kLeft));
    overlay->OnMouseMove(TestMouse::Move({400, 100}, UI::MouseFlag::kLeft));
    overlay->OnMouseUp(TestMouse::Up({400, 100}));
    EXPECT_NE(Controller().GetSelectionController()->GetRegion(0), before);
}

TEST_F(DirectSampleEditTest, ADotIsHitWithinFivePixels)
{
    const auto dot = Handler().GetSampleDots()[10];
    ASSERT_TRUE(dot.valid);
    struct Case {
        int dx, dy;
        bool hit;
    };
    // Five pixels along either axis still hit and six do not. Dots are 20 columns apart here, so a
    // point 6 columns off is still 14 from the neighbour and cannot hit that one instead.
    for (const Case c : {Case {0, 0, true}, Case {5, 0, true}, Case {-5, 0, true}, Case {6, 0, false},
                         Case {-6, 0, false}, Case {0, 5, true}, Case {0, -5, true}, Case {0, 6, false}}) {
        const auto hit = Handler().HitTestSampleDot({dot.x + c.dx, dot.y + c.dy});
        EXPECT_EQ(hit.has_value(), c.hit) << c.dx << ", " << c.dy;
        if (hit) {
            EXPECT_EQ(hit->position, 10u);
        }
    }
    Handler().UpdateHover({dot.x, dot.y - 5});
    EXPECT_EQ(Handler().GetCursor().GetKind(), 2u) << "the hand over a dot";
    Handler().UpdateHover({dot.x, dot.y + 40});
    EXPECT_EQ(Handler().GetCursor().GetKind(), 14u) << "the tool's cursor beside it";

    overlay->SetDisplayVisibility(false, true);
    EXPECT_FALSE(Handler().HitTestSampleDot({dot.x, dot.y})) << "the waveform hidden";
}

TEST_F(DirectSampleEditTest, ADragRewritesOneWholeFrameAndLeavesTheFileAlone)
{
    const auto dot = Handler().GetSampleDots()[10];
    overlay->OnMouseDown(TestMouse::Down({dot.x, dot.y}, UI::MouseFlag::kLeft));
    overlay->OnMouseMove(TestMouse::Move({dot.x, dot.y - 20}, UI::MouseFlag::kLeft));
    // Read before the button is released: the move alone must already have changed the sample.
    const float moved = Frame(10).first;
    EXPECT_GT(moved, Left(10));
    EXPECT_NEAR(Frame(10).second, Right(10), 1e-6) << "the other channel unchanged";
    overlay->OnMouseMove(TestMouse::Move({dot.x, -500}, UI::MouseFlag::kLeft)); // far above the lane
    overlay->OnMouseUp(TestMouse::Up({dot.x, -500}));
    // The limit is reached exactly. A 16-bit sample scaled by 32768 would stop at 32767 / 32768,
    // so the edited value is not cut to the file's format.
    EXPECT_EQ(Frame(10), (std::pair {1.0f, Right(10)})) << "the range's limit";
    EXPECT_NEAR(Frame(9).first, Left(9), 1e-6);
    EXPECT_NEAR(Frame(11).first, Left(11), 1e-6);
    EXPECT_NEAR(Frame(11).second, Right(11), 1e-6);

    // A second drag on another dot, the view read again from the edited version.
    Handler().OnDisplayChanged();
    EXPECT_EQ(Handler().GetDisplayedSamples()[10], 1.0f);
    const auto low = Handler().GetSampleDots()[20];
    overlay->OnMouseDown(TestMouse::Down({low.x, low.y}, UI::MouseFlag::kLeft));
    overlay->OnMouseMove(TestMouse::Move({low.x, 5000}, UI::MouseFlag::kLeft));
    overlay->OnMouseUp(TestMouse::Up({low.x, 5000}));
    EXPECT_EQ(Frame(20), (std::pair {-1.0f, Right(20)}));
    // The first edit must survive the second.
    EXPECT_EQ(Frame(10).first, 1.0f);
    EXPECT_EQ(Bytes(folder.Std("stereo.wav")), original) << "the sample file is never written";
}

} // namespace
