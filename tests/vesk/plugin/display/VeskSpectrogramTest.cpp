#include "vesk/display/VeskSpectrogram.h"
#include "vesk/display/Waveform.h"

#include "vesk/plugin/display/DisplayFixture.h"
#include "vesk/plugin/display/SignalLog.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/WindowSystem.h"
#include "support/ReplacedAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <string>

// Blocks at or above this size fail, so that a test can make the spectrogram's cache fail.
static std::atomic<std::size_t> failFrom {std::numeric_limits<std::size_t>::max()};

void* ReplacedAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    if (size >= failFrom.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    return SystemBlock(size, alignment);
}

void ReplacedAllocator::Free(void* block) noexcept
{
    std::free(block);
}

namespace {

using DisplayTest::DisplayFixture;
using DisplayTest::Platform;
using DisplayTest::SineSource;
using UI::VeskSpectrogram;

// Surface memory whose rows are longer than the surface is wide, as a window system may give.
class PaddedMemory : public Platform::Window::SurfaceMemory {
public:
    PaddedMemory(int stride, int height, uint32_t fill) : stride_(stride), words_(size_t(stride) * height, fill) {}
    uint32_t* Pixels() const override { return const_cast<uint32_t*>(words_.data()); }
    int Stride() const override { return stride_; }

private:
    int stride_;
    std::vector<uint32_t> words_;
};

// A mask of the given size selecting the columns left of `selectedUpTo`; the rows' padding
// says "selected" everywhere, so that a mask read with another row length shows it.
std::shared_ptr<UI::Native::DIBSection> Mask(int width, int height, int selectedUpTo, int padding = 3)
{
    auto memory = std::make_unique<PaddedMemory>(width + padding, height, 0xFFFF0000u);
    uint32_t* pixels = memory->Pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * (width + padding) + x] = x < selectedUpTo ? 0xFF800000u : 0xFF00FFFFu;
    return std::make_shared<UI::Native::DIBSection>(width, height, std::move(memory));
}

std::shared_ptr<UI::DIBits> Picture(int width, int height)
{
    auto picture = UI::DIBits::Create(width, height, 0, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->At(x, y) = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 0x20u;
    return picture;
}

TEST(VeskSpectrogramPixels, DimPixelKeepsAlphaAndMixesAFifthOfTheColourIntoGrey)
{
    struct Case {
        uint32_t in, out;
    } cases[] = {{0xFF0000FFu, 0xFF111144u},
                 {0xFFFFFFFFu, 0xFFD6D6D6u},
                 {0x80FF0000u, 0x80633030u},
                 {0x00000000u, 0x00000000u},
                 {0xFF00FF00u, 0xFF609360u}};
    for (const Case& c : cases)
        EXPECT_EQ(VeskSpectrogram::DimPixel(c.in), c.out) << std::hex << c.in;
}

struct VeskSpectrogramTest : DisplayFixture {
    VeskSpectrogramTest()
    {
        holder = std::make_unique<UI::VeskAudioDisplayFrame>(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq,
                                                             &mag);
        holder->SetBounds(0, 0, kWidth, kHeight);
        spectrogram = new VeskSpectrogram(&audioCanvas, &frame, holder.get(), "EditorView Spectrogram 1", &updater,
                                          &time, &freq, &mag);
        holder->AddDisplay(spectrogram);
    }
    ~VeskSpectrogramTest() override { failFrom = std::numeric_limits<std::size_t>::max(); }

    // The display drawn alone on white, row by row.
    std::vector<uint32_t> PaintOnWhite()
    {
        UI::MemoryDrawContext context("Surface");
        const int w = spectrogram->Width(), h = spectrogram->Height();
        context.SetSize({w, h});
        context.SetClipRect({0, w - 1, 0, h - 1});
        context.DrawRect({0, w - 1, 0, h - 1}, 1, 0xFFFFFFFFu, 255);
        spectrogram->Draw(context);
        const auto& s = context.GetSurface();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(s->Pixels()[y * s->Stride() + x]);
        return pixels;
    }

    std::unique_ptr<UI::VeskAudioDisplayFrame> holder;
    VeskSpectrogram* spectrogram;
};

// Each image is read with its own row length: the mask's padding never reaches the composite.
TEST_F(VeskSpectrogramTest, CompositeDimsWhatLiesOutsideTheMask)
{
    const auto picture = Picture(5, 3);
    spectrogram->OnPicture(picture);
    EXPECT_EQ(spectrogram->GetComposite(), nullptr);
    spectrogram->SetSelectionMask(Mask(5, 3, 2));
    const auto composite = spectrogram->GetComposite();
    ASSERT_NE(composite, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(composite->At(x, y), x < 2 ? picture->At(x, y) : VeskSpectrogram::DimPixel(picture->At(x, y)))
                << x << "," << y;
    // The copy is the display's own: the updater may draw into its picture meanwhile.
    EXPECT_NE(spectrogram->GetPictureCopy(), picture);
}

// A mask of another size leaves the last composite shown; a mask of none drops it. With a mask
// and no composite the display draws itself and dims all of it.
TEST_F(VeskSpectrogramTest, AMaskThatDoesNotFitKeepsTheLastComposite)
{
    const int w = spectrogram->Width(), h = spectrogram->Height();
    spectrogram->SetSelectionMask(Mask(w - 1, h, w / 2));
    spectrogram->OnPicture(Picture(w, h));
    EXPECT_EQ(spectrogram->GetComposite(), nullptr);
    std::vector<uint32_t> shown = PaintOnWhite();
    EXPECT_EQ(shown[0], VeskSpectrogram::DimPixel(0xFFFFFFFFu));
    EXPECT_EQ(shown[w * h - 1], VeskSpectrogram::DimPixel(0xFFFFFFFFu));

    spectrogram->SetSelectionMask(Mask(w, h, w / 2));
    const std::shared_ptr<UI::DIBits> composite = spectrogram->GetComposite();
    ASSERT_NE(composite, nullptr);
    shown = PaintOnWhite();
    EXPECT_EQ(shown[3], Picture(w, h)->At(3, 0));
    EXPECT_EQ(shown[w - 3], VeskSpectrogram::DimPixel(Picture(w, h)->At(w - 3, 0)));

    spectrogram->SetSelectionMask(Mask(w - 1, h, 1));
    EXPECT_EQ(spectrogram->GetComposite(), composite);
    const uint32_t before = composite->At(w / 4, 0);
    EXPECT_EQ(PaintOnWhite()[w / 4], before) << "not recomputed with the new mask";

    spectrogram->SetSelectionMask(Mask(w, h, w / 2));
    ASSERT_NE(spectrogram->GetComposite(), nullptr);
    spectrogram->SetSelectionMask(nullptr);
    EXPECT_EQ(spectrogram->GetComposite(), nullptr);
    EXPECT_EQ(PaintOnWhite()[0], 0xFFFFFFFFu);

    // The picture goes (the source went away) while a mask is set: all of it dimmed.
    spectrogram->SetSelectionMask(Mask(w, h, w / 2));
    spectrogram->OnPicture(nullptr);
    EXPECT_EQ(spectrogram->GetComposite(), nullptr);
    EXPECT_EQ(PaintOnWhite()[w / 4], VeskSpectrogram::DimPixel(0xFFFFFFFFu));
}

// Frozen for a drawer's slide, the display gets a mask of each step's size while its picture
// keeps the old one: the composite made with the picture stays, stretched with it, until the
// picture of the resting size comes. Taking the mask away still drops it.
TEST_F(VeskSpectrogramTest, FrozenTheCompositeStaysThroughMasksOfOtherSizes)
{
    const int w = spectrogram->Width(), h = spectrogram->Height();
    spectrogram->OnPicture(Picture(w, h));
    spectrogram->SetSelectionMask(Mask(w, h, w / 2));
    const std::shared_ptr<UI::DIBits> composite = spectrogram->GetComposite();
    ASSERT_NE(composite, nullptr);
    spectrogram->SetFrozen(true);
    spectrogram->SetBounds(0, 0, 2 * w, h);
    spectrogram->SetSelectionMask(Mask(2 * w, h, w));
    EXPECT_EQ(spectrogram->GetComposite(), composite);
    std::vector<uint32_t> shown = PaintOnWhite();
    ASSERT_EQ(shown.size(), size_t(2 * w * h));
    EXPECT_EQ(shown[2], Picture(w, h)->At(1, 0)) << "the lit half, stretched";
    EXPECT_EQ(shown[2 * w - 2], VeskSpectrogram::DimPixel(Picture(w, h)->At(w - 1, 0))) << "the dimmed half";

    spectrogram->SetSelectionMask(nullptr);
    EXPECT_EQ(spectrogram->GetComposite(), nullptr);
    spectrogram->SetSelectionMask(Mask(2 * w, h, w));

    // At rest the picture of the new size composites with the mask of that size.
    spectrogram->SetFrozen(false);
    spectrogram->OnPicture(Picture(2 * w, h));
    ASSERT_NE(spectrogram->GetComposite(), nullptr);
    EXPECT_EQ(spectrogram->GetComposite()->Width(), 2 * w);
    shown = PaintOnWhite();
    EXPECT_EQ(shown[w - 1], Picture(2 * w, h)->At(w - 1, 0));
    EXPECT_EQ(shown[w], VeskSpectrogram::DimPixel(Picture(2 * w, h)->At(w, 0)));
}

TEST_F(VeskSpectrogramTest, SettingsReachTheRecordAndTheNextCalculator)
{
    // Built on an "Extended Log" scale, the display made it "Mel" and the scale said so.
    UI::FreqScale logScale("Log", true);
    logScale.SetScaleType(UI::FreqScale::kExtendedLog);
    DisplayTest::SignalLog log;
    log.Watch(logScale.rangeChanged, "range");
    log.Watch(logScale.typeChanged, "type");
    UI::Spectrogram other(&audioCanvas, &frame, nullptr, "Other", &updater, &time, &logScale, &mag);
    EXPECT_EQ(logScale.GetScaleType(), UI::FreqScale::kMel);
    EXPECT_EQ(log.Take(), (std::vector<std::string> {"range", "type"}));

    int mapChanges = 0;
    spectrogram->colourMapChanged.connect([&] { ++mapChanges; });
    spectrogram->SetColourMap(8);
    spectrogram->SetColourMap(spectrogram->GetSettings().colourMap);
    EXPECT_EQ(mapChanges, 0);
    spectrogram->SetColourMap(7);
    EXPECT_EQ(mapChanges, 1);
    EXPECT_EQ(mag.GetColourMap(), 7);

    // Without a source only the record changes; the next calculator starts from it.
    spectrogram->SetAutoResolution(false);
    spectrogram->SetFFTSizeIndex(3);
    ShowSamples(20000, {0, 19999});
    spectrogram->SetSource(SineSource(20000, 2, 30.0));
    auto* calculator = dynamic_cast<UI::SpectrogramCalculator*>(spectrogram->GetCalculator().get());
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(calculator->GetApplied().fftSizeIndex, 3);
    EXPECT_EQ(calculator->GetApplied().colourMap, 7);
    EXPECT_EQ(calculator->GetFftSize(), 256);
}

// The updater retries a failed cache at every change; the user hears of it once until a run
// finishes its picture again.
TEST_F(VeskSpectrogramTest, OutOfMemoryIsShownOncePerEpisode)
{
    std::vector<UI::Native::MessageBoxRequest> boxes;
    Platform().SetMessageBoxPresenter([&](const UI::Native::MessageBoxRequest& request) {
        boxes.push_back(request);
        return true;
    });
    spectrogram->SetAutoResolution(false);
    spectrogram->SetFFTSizeIndex(3);
    ShowSamples(441000, {0, 440999});
    auto first = SineSource(441000, 2, 30.0);
    auto second = SineSource(441000, 2, 40.0);
    // Below the cache (6900 columns of 129 bins), above everything else a run allocates.
    failFrom = 512 * 1024;
    spectrogram->SetSource(first);
    Tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 0u);
    EXPECT_EQ(boxes[0].caption, u"Spectrogram error");
    EXPECT_EQ(boxes[0].text, u"Out of memory when trying to allocate memory for a spectrogram.");
    EXPECT_EQ(boxes[0].iconKind, 2);
    EXPECT_FALSE(boxes[0].systemModal);

    time.SetVisibleRange({0, 220000});
    Tick();
    time.SetVisibleRange({0, 440999});
    Tick();
    EXPECT_EQ(boxes.size(), 1u);

    failFrom = std::numeric_limits<std::size_t>::max();
    time.SetVisibleRange({0, 330000});
    Tick();
    EXPECT_EQ(boxes.size(), 1u);

    // A new episode.
    failFrom = 512 * 1024;
    spectrogram->SetSource(second);
    Tick();
    failFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(boxes.size(), 2u);
    Platform().SetMessageBoxPresenter(nullptr);
}

std::vector<float> Chirp(size_t frames, double phaseOffset)
{
    std::vector<float> v(frames);
    double phase = phaseOffset;
    for (size_t i = 0; i < frames; ++i) {
        const double f = 200.0 + 9000.0 * double(i) / double(frames);
        phase += 2 * 3.141592653589793 * f / 44100.0;
        v[i] = 0.4f * float(std::sin(phase)) + 0.2f * float(std::sin(2 * 3.141592653589793 * 1500.0 * i / 44100.0));
    }
    return v;
}

// What a pool view shows: the masked spectrogram with the sample's waveforms over it.
TEST_F(VeskSpectrogramTest, ScreenshotOfAMaskedSpectrogramUnderWaveforms)
{
    const uint32_t frames = 88200;
    auto buffers = std::make_shared<std::vector<std::vector<float>>>();
    buffers->push_back(Chirp(frames, 0.0));
    for (float& v : buffers->back())
        v *= 0.5f;
    buffers->push_back(Chirp(frames, 1.0));
    const float* channels[] = {(*buffers)[0].data(), (*buffers)[1].data()};
    auto source = std::make_shared<UI::AudioDisplayMemorySource>("chirp", 44100.0f, 2, frames, channels, 0, 0, buffers);
    auto* waveform = new UI::Waveform(&audioCanvas, &frame, holder.get(), "EditorView Waveform", 0, &updater, &time,
                                      &amp);
    waveform->SetSingleLane(true);
    UI::WaveformStyle translucent;
    translucent.alphaOverride = 70;
    waveform->SetStyle(translucent);
    holder->AddDisplay(waveform);
    ShowSamples(frames, {0, frames - 1});
    spectrogram->SetColourMap(7);
    spectrogram->SetCompletionSignal(true);
    spectrogram->SetSource(source);
    waveform->SetSource(source);
    ASSERT_NE(spectrogram->GetPictureCopy(), nullptr);
    const int w = spectrogram->Width(), h = spectrogram->Height();
    auto mask = Mask(w, h, 0, 0);
    for (int y = h / 5; y < h / 2; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            mask->Pixels()[y * mask->Stride() + x] = 0xFFFF0000u;
    spectrogram->SetSelectionMask(mask);
    ASSERT_NE(spectrogram->GetComposite(), nullptr);
    const std::vector<uint32_t> shown = Paint(*holder);
    const std::string path = WriteScreenshotPng(shown, kWidth, kHeight, "masked-spectrogram.png");
    EXPECT_FALSE(path.empty());
}

} // namespace
