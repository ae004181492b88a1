/*
 * Feeds the waveform calculator signals held in memory and compares its results with values worked
 * out here sample by sample. A test builds a source and describes the view as a scale snapshot;
 * Show then asks the calculator which ranges are stale, runs it on a picture and leaves nothing
 * pending. What gets checked is the kept block peaks, the column envelope, the curve and sample
 * points, or the pixels themselves. Sample ranges include both ends and {1, 0} is the empty one,
 * so a redraw can say that no data is stale.
 */
#include "vesk/display/WaveformCalculator.h"

#include "vesk/display/AudioDisplayMemorySource.h"

#include "ui/core/PngWriter.h"

#include "support/ValueRangeOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

using SampleRange = value_range<unsigned long long>;

namespace {

using UI::AudioCalculator;
using UI::AudioScaleInfo;
using UI::DIBits;
using UI::WaveformCalculator;
using UI::WaveformSettings;

// Planar channels kept alive by the source.
struct Clip {
    // Owns the samples. The inner vectors must not be resized once their addresses are in
    // `pointers`, or the source would read freed memory.
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;
};

// The clip goes to the source as its last argument and so outlives this function, which the raw
// channel pointers depend on. The frame count is taken from the first channel alone, so the other
// channels must be at least as long.
std::shared_ptr<UI::AudioDisplaySource> MakeSource(std::vector<std::vector<float>> channels)
{
    auto clip = std::make_shared<Clip>();
    // The samples move into the clip before any address is taken; the pointers collected next then
    // refer to the vectors that stay alive.
    clip->channels = std::move(channels);
    for (const auto& c : clip->channels)
        clip->pointers.push_back(c.data());
    // With no channels there is no channels[0] to ask, so the length is 0. One empty channel gives
    // 0 frames as well, but still counts as a channel.
    const auto frames = static_cast<uint32_t>(clip->channels.empty() ? 0 : clip->channels[0].size());
    return std::make_shared<UI::AudioDisplayMemorySource>("Test Waveform Source", 44100.0f,
                                                          static_cast<unsigned>(clip->channels.size()), frames,
                                                          clip->pointers.data(), 0, frames, clip);
}

// A deterministic mix of tones and noise-like steps, different per channel.
std::vector<float> Signal(size_t frames, int channel)
{
    std::vector<float> s(frames);
    uint32_t state = 12345u + static_cast<uint32_t>(channel) * 777u;
    for (size_t i = 0; i < frames; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which is well defined, so the same channel number
        // gives the same signal on every run.
        state = state * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, which a float holds exactly; divided by 2^24 and shifted this
        // lies in [-0.5, 0.5). The whole signal therefore stays within about 0.6 + 0.15 = 0.75,
        // and a test can plant 0.99 knowing that it will be the maximum.
        const float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        s[i] = 0.6f * std::sin(0.0021f * static_cast<float>(i) * (channel + 1)) + 0.3f * noise;
    }
    return s;
}

// `visible` is the inclusive range of samples shown across the picture's width; an empty view is
// passed as {1, 0}. The amplitude is shown in full, so in a lane of 101 rows the value 1 falls on
// row 0, 0 on row 50 and -1 on row 100.
AudioScaleInfo Snapshot(int lanes, uint64_t length, SampleRange visible)
{
    AudioScaleInfo s;
    s.lanes = lanes;
    s.length = length;
    s.visible = visible;
    s.ampLimits = {-1.0f, 1.0f};
    s.ampVisible = {-1.0f, 1.0f};
    return s;
}

// Exposes the protected helpers a test compares against.
class Calculator : public WaveformCalculator {
public:
    using AudioCalculator::GetLaneRows;
    using AudioCalculator::SampleToColumn;
    using WaveformCalculator::WaveformCalculator;
};

// Scales brought to a snapshot the way the updater does, then one run.
struct Shown {
    std::shared_ptr<DIBits> picture;
    // Stays at -1 unless a run has put its result here.
    int status = -1;
};

// May be called again with the same calculator and picture: the second call then does only what
// the new snapshot makes stale, as the kept peaks and the earlier drawing are still there. The
// picture is handed to UpdateScales too, because a scroll by whole columns moves its pixels in
// place before anything is drawn.
Shown Show(Calculator& calculator, const AudioScaleInfo& snapshot, std::shared_ptr<DIBits> picture)
{
    SampleRange data, draw;
    calculator.UpdateScales(snapshot, &data, &draw, picture);
    SampleRange oldData, oldDraw;
    calculator.GetRanges(&oldData, &oldDraw);
    // What the new scales ask for is added to what was already pending. Setting only the new
    // ranges would lose work that no run has done yet.
    calculator.SetRanges(RangeUnion(oldData, data), RangeUnion(oldDraw, draw));
    Shown r {picture, calculator.Calculate(picture)};
    // Marks both ranges as done. Without it the next Show would join them to its own, and work
    // would be repeated that a test expects to be skipped.
    calculator.SetRanges({1, 0}, {1, 0});
    return r;
}

// The reference for peaks: the smallest and largest finite sample in [from, to), with `to`
// excluded and cut off at the end of the signal. It tests each sample by itself, with no shortcut,
// so it can judge the calculator's faster loop.
WaveformCalculator::Peak DirectPeak(const std::vector<float>& s, size_t from, size_t to)
{
    // Starts with low above high. If no finite sample turns up they remain that way round, and the
    // last line answers {0, 0} for an empty or wholly non-finite stretch.
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (size_t i = from; i < to && i < s.size(); ++i)
        if (std::isfinite(s[i])) {
            low = std::min(low, s[i]);
            high = std::max(high, s[i]);
        }
    return low <= high ? WaveformCalculator::Peak {low, high} : WaveformCalculator::Peak {0.0f, 0.0f};
}

// Pictures a reader can look at: build/<tree>/test-tmp/waveform/<name>.png.
void SavePicture(const DIBits& picture, const std::string& name)
{
    // Without this variable nothing is written, and the tests run the same.
    const char* tmp = std::getenv("VESK_TEST_TMP");
    if (!tmp)
        return;
    const std::filesystem::path folder = std::filesystem::path(tmp) / "waveform";
    std::filesystem::create_directories(folder);
    const int w = picture.Width(), h = picture.Height();
    // Each picture row takes four runs of w floats: red, green, blue, then alpha. The buffer gets
    // its full size here because the bitmap keeps pointers into it; growing it later would leave
    // those pointers dangling before WriteFile uses them.
    std::vector<float> planes(static_cast<size_t>(w) * h * 4);
    UI::PNG::Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    for (int y = 0; y < h; ++y) {
        float* row = planes.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = picture.At(x, y);
            // Pixels are packed as alpha, red, green, blue from the top byte down. The channel
            // values go over as floats from 0 to 255, not scaled to 1.
            row[x] = static_cast<float>((p >> 16) & 0xFF);
            row[w + x] = static_cast<float>((p >> 8) & 0xFF);
            row[2 * w + x] = static_cast<float>(p & 0xFF);
            // The background is transparent; show it black.
            row[3 * w + x] = 255.0f;
        }
        bitmap.red.push_back(row);
        bitmap.green.push_back(row + w);
        bitmap.blue.push_back(row + 2 * w);
        bitmap.alpha.push_back(row + 3 * w);
    }
    UI::PNG::WriteFile(String((folder / (name + ".png")).string().c_str()), bitmap, false, false, {}, nullptr, nullptr);
}

// Handed to the calculators by address, and also the source of the colours that the pixel tests
// expect.
const WaveformSettings kDefaults {};

// Runs the same two channels with a lane each and mixed into a single lane. 5 * 256 + 37 is 1317
// frames, so a sixth, partly filled block must exist too. The planted 0.99 at frame 700 falls in
// the third block, frames 512 to 767.
TEST(WaveformCalculatorTest, BlockPeaksAreEachBlocksMinimumAndMaximum)
{
    // 5 blocks and a bit; a NaN and infinities in the second block of channel 1.
    const size_t frames = 5 * 256 + 37;
    std::vector<std::vector<float>> channels = {Signal(frames, 0), Signal(frames, 1)};
    // In the single lane these three also spoil the mix at their frames, since NaN or an infinity
    // averaged with a finite sample is still not finite. The mixed peak must skip those frames as
    // well.
    channels[1][300] = std::numeric_limits<float>::quiet_NaN();
    channels[1][301] = std::numeric_limits<float>::infinity();
    channels[1][302] = -std::numeric_limits<float>::infinity();
    channels[0][700] = 0.99f;
    for (bool singleLane : {false, true}) {
        SCOPED_TRACE(singleLane);
        Calculator calculator(MakeSource(channels), &kDefaults, singleLane);
        const Shown r = Show(calculator, Snapshot(2, frames, {0, frames - 1}), DIBits::Create(60, 101, 0, true));
        EXPECT_EQ(r.status, AudioCalculator::kFinished);
        const auto& levels = calculator.GetLevels();
        ASSERT_EQ(levels.size(), singleLane ? 1u : 2u);
        for (size_t lane = 0; lane < levels.size(); ++lane) {
            // A copy, because the expected lane is mixed and padded below while `channels` must
            // stay as the calculator saw it.
            std::vector<float> s = channels[lane];
            if (singleLane)
                for (size_t i = 0; i < frames; ++i)
                    s[i] = (channels[0][i] + channels[1][i]) * 0.5f;
            // The last block's missing frames are zeros.
            s.resize(6 * 256, 0.0f);
            // 1317 frames round up to six blocks. The sixth starts at frame 1280, holds 37 real
            // frames and has zeros for the rest, so its minimum is at most 0 and its maximum at
            // least 0.
            ASSERT_EQ(levels[lane].size(), 6u);
            for (size_t b = 0; b < 6; ++b)
                EXPECT_EQ(levels[lane][b], DirectPeak(s, b * 256, b * 256 + 256)) << "lane " << lane << " block " << b;
        }
    }
}

// The peak loop takes a shortcut for blocks of plain samples; each block here is one the
// shortcut must not get wrong: a NaN where a plain min would keep it, a lone infinity, a block
// that is NaN all through but one sample, minimums and maximums of exactly zero.
TEST(WaveformCalculatorTest, BlockPeaksSkipWhatIsNotFiniteWhereverItLies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // Printed when a block differs, together with its lane, so that a failure names the kind
        // of sample that caused it.
        const char* name;
        std::vector<std::pair<size_t, float>> samples; // frame in the block, value
        // The value of every frame in the block that `samples` does not set. With NaN as the fill,
        // the listed samples are the only ones that could count.
        float fill;
    };
    const Case cases[] = {
        {"NaN last in every lane", {{252, nan}, {253, nan}, {254, nan}, {255, nan}}, 0.25f},
        {"NaN first", {{0, nan}, {1, nan}, {5, -0.5f}}, 0.25f},
        {"+inf alone", {{17, inf}}, 0.25f},
        {"-inf alone", {{18, -inf}}, -0.25f},
        {"NaN but one sample", {{100, 0.75f}}, nan},
        {"nothing finite", {{3, inf}, {4, -inf}}, nan},
        {"minimum zero", {{9, -0.0f}, {40, 0.0f}}, 0.5f},
        {"maximum zero", {{9, 0.0f}, {41, -0.0f}}, -0.5f},
    };
    // One to four channels, so that a value read from a neighbouring channel would show up as a
    // wrong peak.
    for (unsigned channelCount : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(channelCount);
        // One block a case in every channel, the other channels' samples plain.
        const size_t frames = 256 * std::size(cases);
        std::vector<std::vector<float>> channels;
        for (unsigned c = 0; c < channelCount; ++c)
            channels.push_back(Signal(frames, static_cast<int>(c)));
        for (size_t b = 0; b < std::size(cases); ++b) {
            // Hands the cases out to the channels in turn: with three channels, block 5 gets its
            // case in channel 2, while channels 0 and 1 keep their plain signal there. A special
            // value that leaked into another lane would then spoil a peak that should be ordinary.
            std::vector<float>& s = channels[b % channelCount];
            // The fill has to come first, as it would wipe out the case's own samples.
            std::fill_n(s.begin() + static_cast<ptrdiff_t>(b * 256), 256, cases[b].fill);
            for (const auto& [at, value] : cases[b].samples)
                s[b * 256 + at] = value;
        }
        Calculator calculator(MakeSource(channels), &kDefaults, false);
        const Shown r = Show(calculator, Snapshot(static_cast<int>(channelCount), frames, {0, frames - 1}),
                             DIBits::Create(4, 101, 0, true));
        EXPECT_EQ(r.status, AudioCalculator::kFinished);
        const auto& levels = calculator.GetLevels();
        ASSERT_EQ(levels.size(), channelCount);
        for (size_t lane = 0; lane < channelCount; ++lane)
            for (size_t b = 0; b < std::size(cases); ++b)
                EXPECT_EQ(levels[lane][b], DirectPeak(channels[lane], b * 256, b * 256 + 256))
                    << cases[b].name << ", lane " << lane;
    }
}

// Zoomed far out, columns are put together from whole 256-frame blocks; closer in, from the
// samples themselves. The cases lie on both sides of the change: about 1333 and 1100 samples a
// column use blocks, 700 and 3 do not. The expected range of each column is worked out separately
// for the two ways.
TEST(WaveformCalculatorTest, ColumnsMatchDirectMinMaxZoomedOutAndIn)
{
    const size_t frames = 400000;
    const std::vector<float> s = Signal(frames, 0);
    const struct {
        const char* name;
        SampleRange visible;
        int width;
        // Which of the two ways the calculator is expected to take, and so which formula gives the
        // expected samples.
        bool fromBlocks;
    } cases[] = {
        {"overview", {0, frames - 1}, 300, true},
        {"offset overview", {1000, 1000 + 300 * 1100 - 1}, 300, true},
        {"zoomed in", {5000, 5000 + 300 * 700 - 1}, 300, false},
        {"few samples a column", {123, 123 + 300 * 3 - 1}, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator(MakeSource({s}), &kDefaults, false);
        const Shown r = Show(calculator, Snapshot(1, frames, c.visible), DIBits::Create(c.width, 80, 0, true));
        ASSERT_EQ(r.status, AudioCalculator::kFinished);
        const auto& columns = calculator.GetColumnEnvelope()[0];
        ASSERT_EQ(columns.size(), static_cast<size_t>(c.width));
        const double length = static_cast<double>(c.visible.last - c.visible.first + 1);
        for (int col = 0; col < c.width; ++col) {
            size_t from, to;
            if (c.fromBlocks) {
                // The view measured in blocks, with fractions: for the offset overview the start
                // is 1000 / 256 = 3.90625 and each column is 1100 / 256 = 4.296875 blocks wide.
                const double start = c.visible.first / 256.0, end = (c.visible.first + length) / 256.0;
                const double step = (end - start) / c.width;
                // A block belongs to the column in which its start falls. In the offset overview
                // column 0 runs from ceil(3.90625) = 4 to ceil(8.203125) = 9, so it takes blocks 4
                // to 8, samples 1024 to 2303. The next column begins at block 9: no block is
                // skipped or counted twice.
                const auto b0 = static_cast<size_t>(std::ceil(start + col * step));
                // The upper end is held to the number of blocks, 1563 for 400000 frames, the last
                // of them half full.
                const auto b1 = std::min(static_cast<size_t>(std::ceil(start + (col + 1) * step)),
                                         (frames + 255) / 256);
                from = b0 * 256;
                to = b1 * 256;
            } else {
                // Rounds halves to the even number, as nearbyint does by default. With 3 samples a
                // column, column 1 starts at 3 - 0.5 = 2.5, which becomes offset 2. The max keeps
                // column 0, at -0.5, from going below the first visible sample.
                from = c.visible.first +
                       static_cast<size_t>(std::max(0.0, std::nearbyint(col * length / c.width - 0.5)));
                // The end sample is included, hence the + 1, and is also the next column's first.
                // With 3 samples a column, column 0 covers offsets 0 to 2 and column 1 covers 2 to
                // 6. The last column would round 899.5 up to 900, past the view, so it is held to
                // length - 1.
                to = c.visible.first +
                     static_cast<size_t>(std::min(std::nearbyint((col + 1) * length / c.width - 0.5), length - 1)) + 1;
            }
            EXPECT_EQ(columns[col], DirectPeak(s, from, to)) << "column " << col;
        }
    }
}

// Walks the zoom from many samples a pixel to many pixels a sample. The envelope fades between
// 0.05 and 0.25 pixels a sample, or 0.005 and 0.025 with fine detail; the curve appears beyond
// that, and sample points from 4 pixels. At 0.15 the fade is 1 - sqrt(0.1 / 0.2), about 0.29.
TEST(WaveformCalculatorTest, ZoomThresholdsPickEnvelopeCurveAndMarkers)
{
    const size_t frames = 100000;
    const std::vector<float> s = Signal(frames, 0);
    const int width = 240;
    const struct {
        double pixelsPerSample;
        bool fine;
        bool curve, points;
        // 0 means no marker size; it is expected to stay 0 at 4 and 8 pixels a sample even though
        // the sample points are already there.
        int marker;
        float fade;
    } cases[] = {
        {0.01, false, false, false, 0, 1.0f},
        {0.05, false, false, false, 0, 1.0f},
        {0.15, false, false, false, 0, float(1 - std::sqrt((0.15 - 0.05) / 0.2))},
        {0.25, false, false, false, 0, 0.0f},
        {0.3, false, true, false, 0, 0.0f},
        {0.02, true, false, false, 0, float(1 - std::sqrt((0.02 - 0.005) / 0.02))},
        {0.03, true, true, false, 0, 0.0f},
        {3.0, false, true, false, 0, 0.0f},
        {4.0, false, true, true, 0, 0.0f},
        {8.0, false, true, true, 0, 0.0f},
        {10.0, false, true, true, 1, 0.0f},
        {20.0, false, true, true, 2, 0.0f},
        {40.0, false, true, true, 3, 0.0f},
        {80.0, false, true, true, 4, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelsPerSample << (c.fine ? " fine" : ""));
        WaveformSettings settings;
        settings.fineDetail = c.fine;
        Calculator calculator(MakeSource({s}), &settings, false);
        // The zoom is set through the length of the view: at 0.3 pixels a sample, 240 columns show
        // 800 samples.
        const auto visible = static_cast<uint64_t>(std::llround(width / c.pixelsPerSample));
        const Shown r = Show(calculator, Snapshot(1, frames, {1000, 1000 + visible - 1}),
                             DIBits::Create(width, 60, 0, true));
        ASSERT_EQ(r.status, AudioCalculator::kFinished);
        EXPECT_EQ(!calculator.GetCurve()[0].empty(), c.curve);
        EXPECT_EQ(!calculator.GetSamplePoints()[0].empty(), c.points);
        EXPECT_EQ(calculator.GetMarkerSize(), c.marker);
        // Compared with a tolerance, because the fade goes through a square root and is kept as a
        // float.
        EXPECT_NEAR(calculator.GetFade(), c.fade, 1e-4);
        if (c.curve) {
            int n = static_cast<int>(std::nearbyint(c.pixelsPerSample * 8));
            // Curve points for each sample: eight a pixel, made even, then held between 4 and 32.
            // At 0.3 pixels a sample 2.4 rounds to 2 and is raised to 4, so 800 samples give 3201
            // points, the last one closing the curve. At 3 pixels it is 24, and 80 samples give
            // 1921.
            n = std::clamp(n - n % 2, 4, 32);
            EXPECT_EQ(calculator.GetCurve()[0].size(), static_cast<size_t>(n) * visible + 1);
        }
        SavePicture(*r.picture, "zoom-" + std::to_string(c.pixelsPerSample) + (c.fine ? "-fine" : ""));
    }
}

// Zoomed in, each column's peak takes the blocks' shortcut too: columns of a few samples (fewer
// than the shortcut's lanes, and not a multiple of four) and of many, each with one of the
// cases it must not get wrong, give the finite minimum and maximum of their samples.
TEST(WaveformCalculatorTest, ZoomedInColumnsSkipWhatIsNotFiniteWhereverItLies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const size_t frames = 20000;
    const int width = 100;
    // Over 100 columns these are 5.37, 37.3 and 90 samples a column.
    for (const size_t visibleLength : {size_t {537}, size_t {3730}, size_t {9000}}) {
        SCOPED_TRACE(visibleLength);
        // Made afresh for each length, since the columns, and with them the places of the planted
        // values, shift with it.
        std::vector<float> s = Signal(frames, 1);
        const size_t first = 1234;
        const double perColumn = static_cast<double>(visibleLength) / width;
        // Column k's first and last samples and one in its middle, by case.
        for (int col = 0; col < width; ++col) {
            const auto from = first + static_cast<size_t>(std::max(0.0, std::nearbyint(col * perColumn - 0.5)));
            // Here the end is excluded, so a column writes only its own samples and leaves the
            // next column's first alone. With 537 samples column 0 owns offsets 0 to 4 and column
            // 1 begins at 5.
            const auto to = first + static_cast<size_t>(std::nearbyint((col + 1) * perColumn - 0.5));
            const size_t middle = (from + to) / 2;
            switch (col % 7) {
            case 0:
                s[from] = nan;
                s[to - 1] = nan;
                break;
            case 1:
                s[middle] = inf;
                break;
            case 2:
                s[middle] = -inf;
                break;
            case 3:
                // Only the middle sample is finite among those the column owns. The peak also
                // takes in the next column's first sample, here 0.5 from case 4, so the expected
                // value is not simply 0.125.
                std::fill(s.begin() + static_cast<ptrdiff_t>(from), s.begin() + static_cast<ptrdiff_t>(to), nan);
                s[middle] = 0.125f;
                break;
            case 4:
                std::fill(s.begin() + static_cast<ptrdiff_t>(from), s.begin() + static_cast<ptrdiff_t>(to), 0.5f);
                // Zero as a minimum, and below in case 5 as a maximum: a zero peak has to count as
                // a real value and not as "nothing found".
                s[middle] = -0.0f;
                break;
            case 5:
                std::fill(s.begin() + static_cast<ptrdiff_t>(from), s.begin() + static_cast<ptrdiff_t>(to), -0.5f);
                s[middle] = 0.0f;
                break;
            default:
                break;
            }
        }
        Calculator calculator(MakeSource({s}), &kDefaults, false);
        const Shown r = Show(calculator, Snapshot(1, frames, {first, first + visibleLength - 1}),
                             DIBits::Create(width, 80, 0, true));
        ASSERT_EQ(r.status, AudioCalculator::kFinished);
        const auto& columns = calculator.GetColumnEnvelope()[0];
        ASSERT_EQ(columns.size(), static_cast<size_t>(width));
        const double length = static_cast<double>(visibleLength);
        for (int col = 0; col < width; ++col) {
            const size_t from = first + static_cast<size_t>(std::max(0.0, std::nearbyint(col * length / width - 0.5)));
            // Unlike the range used for planting, this one includes the shared end sample. For 537
            // samples column 0 is checked over offsets 0 to 5, the last of which belongs to column
            // 1.
            const size_t to =
                first + static_cast<size_t>(std::min(std::nearbyint((col + 1) * length / width - 0.5), length - 1)) + 1;
            EXPECT_EQ(columns[col], DirectPeak(s, from, to)) << "column " << col << ", case " << col % 7;
        }
    }
}

// Follows bad samples through every form the data takes: no NaN or infinity may reach the column
// envelope, the sample points or the curve, in views of 20 samples a column and of about 3 and 5
// pixels a sample.
TEST(WaveformCalculatorTest, NonFiniteSamplesDrawAtZero)
{
    const size_t frames = 4000;
    std::vector<float> s = Signal(frames, 0);
    // Every seventh frame is bad, infinity at even frames and NaN at odd ones: 0 is infinite, 7 is
    // NaN, 14 is infinite.
    for (size_t i = 0; i < frames; i += 7)
        s[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    // These two are finite, so they must be kept and not replaced by zero. They sit side by side
    // with opposite signs in the second view, where interpolating between them must not overflow
    // to infinity.
    s[10] = std::numeric_limits<float>::max();
    s[11] = -std::numeric_limits<float>::max();
    // An overview, a curve, and a curve with markers.
    for (SampleRange visible : {SampleRange {0, frames - 1}, SampleRange {0, 599}, SampleRange {100, 139}}) {
        SCOPED_TRACE(visible.last - visible.first);
        Calculator calculator(MakeSource({s, s}), &kDefaults, false);
        const Shown r = Show(calculator, Snapshot(2, frames, visible), DIBits::Create(200, 81, 0, true));
        EXPECT_EQ(r.status, AudioCalculator::kFinished);
        for (const auto& lane : calculator.GetColumnEnvelope())
            for (const auto& [low, high] : lane) {
                EXPECT_TRUE(std::isfinite(low) && std::isfinite(high));
                EXPECT_LE(low, high);
            }
        // Markers of what is not a number sit on the zero line; the rest where they are.
        for (const auto& lane : calculator.GetSamplePoints())
            for (size_t i = 0; i < lane.size(); ++i) {
                // Point i belongs to the i-th visible sample. Only the closest view has points; in
                // the other two the lanes are empty and this loop does not run.
                const float sample = s[static_cast<size_t>(visible.first) + i];
                EXPECT_EQ(lane[i].second, std::isfinite(sample) ? sample : 0.0f) << i;
            }
        for (const auto& lane : calculator.GetCurve())
            for (const auto& point : lane)
                EXPECT_TRUE(std::isfinite(point.second));
        SavePicture(*r.picture, "non-finite-" + std::to_string(visible.last - visible.first + 1));
    }
}

// When a scroll comes to a whole number of columns the old pixels are reused and only the
// uncovered strip is asked for; otherwise the whole view has to be drawn. Positive columns move
// the picture to the right, towards earlier samples.
TEST(WaveformCalculatorTest, AWholeColumnScrollMovesThePicture)
{
    const size_t frames = 20000;
    const std::vector<float> s = Signal(frames, 0);
    const struct {
        double columns;
        bool moves;
    } cases[] = {{3.0, true}, {-3.0, true}, {2.5, false}, {-2.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        Calculator calculator(MakeSource({s}), &kDefaults, false);
        auto picture = DIBits::Create(100, 40, 0, true);
        // 2 samples a column: 3 columns are 6 samples, 2.5 are 5.
        const SampleRange start {5000, 5199};
        Show(calculator, Snapshot(1, frames, start), picture);
        // A deep copy, since UpdateScales is about to move the pixels of `picture` itself.
        const DIBits before = picture->Clone();
        const auto shift = static_cast<int64_t>(std::llround(c.columns * 2));
        // The range is unsigned, so a negative shift wraps round and comes out as an addition:
        // 5000 - (-6) gives 5006.
        const SampleRange moved {start.first - shift, start.last - shift};
        // Show is not used here because it would draw at once, and the moved pixels could no
        // longer be told from drawn ones.
        SampleRange data, draw;
        calculator.UpdateScales(Snapshot(1, frames, moved), &data, &draw, picture);
        // A scroll leaves the block peaks valid, so no data is stale even when the whole picture
        // has to be redrawn.
        EXPECT_TRUE(data.IsEmpty());
        if (!c.moves) {
            EXPECT_EQ(draw, moved);
            continue;
        }
        const int columns = static_cast<int>(std::lround(std::fabs(c.columns)));
        if (c.columns > 0) {
            // Three columns to the right give the range 4994 to 5000, which includes the old first
            // sample, so that the new part joins the old one.
            EXPECT_EQ(draw, (SampleRange {moved.first, start.first}));
            for (int y = 0; y < 40; ++y)
                for (int x = columns; x < 100; ++x)
                    ASSERT_EQ(picture->At(x, y), before.At(x - columns, y)) << x << "," << y;
        } else {
            // The same at the other side: 5199 to 5205, from the old last sample on.
            EXPECT_EQ(draw, (SampleRange {start.last, moved.last}));
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x + columns < 100; ++x)
                    ASSERT_EQ(picture->At(x, y), before.At(x + columns, y)) << x << "," << y;
        }
        // Drawing the exposed part gives what a full redraw of the moved view gives, but for
        // the far edge's column, where the moved curve still runs on towards the samples
        // that left the view.
        calculator.SetRanges({1, 0}, draw);
        // Run directly with the range found above. Going through Show would call UpdateScales a
        // second time, with the scales already moved.
        calculator.Calculate(picture);
        Calculator fresh(MakeSource({s}), &kDefaults, false);
        auto full = DIBits::Create(100, 40, 0, true);
        Show(fresh, Snapshot(1, frames, moved), full);
        for (int y = 0; y < 40; ++y)
            for (int x = c.columns > 0 ? 0 : 1; x < (c.columns > 0 ? 99 : 100); ++x)
                if (picture->At(x, y) != full->At(x, y))
                    ADD_FAILURE() << x << "," << y << std::hex << " " << picture->At(x, y) << " " << full->At(x, y);
    }
}

// Settings arrive as the raw bytes of the record. Each case changes one field of a default record
// and asks whether the picture is stale; the peaks never are, as none of these settings changes
// how they are computed.
TEST(WaveformCalculatorTest, SettingsAskForARedrawOnlyWhenTheLookChanges)
{
    const struct {
        const char* change;
        void (*apply)(WaveformSettings&);
        // Two fields do change in the record but leave the picture as it is, so a plain comparison
        // of bytes would ask for too many redraws.
        bool redraw;
    } cases[] = {
        {"nothing", [](WaveformSettings&) {}, false},
        {"peak style", [](WaveformSettings& s) { s.peakStyle = 1; }, false},
        {"ignore zeros", [](WaveformSettings& s) { s.ignoreZeros = 1; }, false},
        {"outline colour", [](WaveformSettings& s) { s.outlineColour = 0xFF102030; }, true},
        {"spare colour", [](WaveformSettings& s) { s.spareColour = 0; }, true},
        {"alpha override", [](WaveformSettings& s) { s.alphaOverride = 10; }, true},
        {"alpha override on", [](WaveformSettings& s) { s.alphaOverrideOn = 1; }, true},
        {"fine detail", [](WaveformSettings& s) { s.fineDetail = 1; }, true},
        {"order", [](WaveformSettings& s) { s.interpolationOrder = 7; }, true},
        // Stored orders are kept to what can be drawn.
        {"order too large", [](WaveformSettings& s) { s.interpolationOrder = 1 << 30; }, true},
        {"order negative", [](WaveformSettings& s) { s.interpolationOrder = -5; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Calculator calculator(MakeSource({Signal(100, 0)}), &kDefaults, false);
        WaveformSettings changed;
        c.apply(changed);
        std::vector<uint8_t> bytes(sizeof changed);
        std::memcpy(bytes.data(), &changed, sizeof changed);
        // `recompute` starts at the wrong answer, so the call has to write it and cannot pass by
        // leaving it alone.
        bool recompute = true, redraw = false;
        calculator.ApplySettings(bytes, &recompute, &redraw);
        EXPECT_FALSE(recompute);
        EXPECT_EQ(redraw, c.redraw);
        const int order = calculator.GetSettings().interpolationOrder;
        EXPECT_GE(order, 0);
        EXPECT_LE(order, WaveformSettings::kMaxInterpolationOrder);
        // An order of n needs n + 1 samples around a point. Checking the interpolator as well
        // shows that it was rebuilt from the order after limiting, not from the one in the record.
        EXPECT_EQ(calculator.GetInterpolator().GetTaps(), static_cast<unsigned>(order) + 1);
    }
    // A record of another size is not taken.
    Calculator calculator(MakeSource({Signal(100, 0)}), &kDefaults, false);
    // Both flags start true: a refused record must still clear them, or the caller would act on
    // values the call never set.
    bool recompute = true, redraw = true;
    // One byte short and filled with 0xFF, so that a record taken in part would show as a changed
    // outline colour.
    calculator.ApplySettings(std::vector<uint8_t>(sizeof(WaveformSettings) - 1, 0xFF), &recompute, &redraw);
    EXPECT_FALSE(recompute);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(calculator.GetSettings().outlineColour, kDefaults.outlineColour);
}

// Fails its reads, or asks the calculator to stop while it reads.
class TroubledSource : public UI::AudioDisplaySource {
public:
    TroubledSource(uint64_t length, bool fail) : AudioDisplaySource("Troubled"), length(length), fail(fail) {}
    // Not owned, and null for no stop. It is set after construction, because the calculator needs
    // the source first.
    WaveformCalculator* stopping = nullptr;
    // Counts the calls to any of the four read methods, not the frames.
    int reads = 0;

    float GetSampleRate() const override { return 44100.0f; }
    unsigned GetNumChannels() const override { return 1; }
    uint64_t GetLength() const override { return length; }
    uint64_t GetPosition() const override { return position; }
    void SetPosition(uint64_t frame) override { position = frame; }
    bool ReadInterleaved(uint32_t count, double*) override { return Advance(count); }
    bool ReadInterleaved(uint32_t count, float* d) override
    {
        // The only overload that fills its buffer, and it does so even when the read fails.
        // `count` frames are `count` samples because there is one channel.
        std::fill_n(d, count, 0.5f);
        return Advance(count);
    }
    bool Read(uint32_t count, double**) override { return Advance(count); }
    bool Read(uint32_t count, float**) override { return Advance(count); }

private:
    // Shared by all reads. The stop is requested in the middle of a read that still reports
    // success, so the calculator has to notice it by its own check and not through a failed read.
    // The position moves on even when the read fails.
    bool Advance(uint32_t count)
    {
        ++reads;
        position += count;
        if (stopping)
            stopping->RequestStop();
        return !fail;
    }
    uint64_t length;
    uint64_t position = 0;
    bool fail;
};

// A failed read and a requested stop must end with different results, and in both cases without
// further reads.
TEST(WaveformCalculatorTest, FailedReadsAndStopsEndTheRunAsTheyShould)
{
    // 98304 frames are 384 blocks, enough to need several reads if nothing goes wrong.
    const uint64_t frames = 256 * 128 * 3;
    {
        auto source = std::make_shared<TroubledSource>(frames, true);
        Calculator calculator(source, &kDefaults, false);
        const Shown r = Show(calculator, Snapshot(1, frames, {0, frames - 1}), DIBits::Create(50, 30, 0, true));
        EXPECT_EQ(r.status, AudioCalculator::kFailed);
        // The first read failed; the later chunks read nothing.
        EXPECT_EQ(source->reads, 1);
        // Block 200 lies past the first read. Its peak is zero although the source would have
        // filled in 0.5, so it was never read and holds no leftover value.
        EXPECT_EQ(calculator.GetLevels()[0][200], (WaveformCalculator::Peak {0.0f, 0.0f}));
    }
    {
        auto source = std::make_shared<TroubledSource>(frames, false);
        Calculator calculator(source, &kDefaults, false);
        source->stopping = &calculator;
        const Shown r = Show(calculator, Snapshot(1, frames, {0, frames - 1}), DIBits::Create(50, 30, 0, true));
        EXPECT_EQ(r.status, AudioCalculator::kStopped);
        // Seen before the second chunk.
        EXPECT_EQ(source->reads, 1);
    }
}

// No samples is not a failure: the run finishes, and it still has to clear the picture.
TEST(WaveformCalculatorTest, AnEmptySourceGivesABlankPicture)
{
    Calculator calculator(MakeSource({{}}), &kDefaults, false);
    // Starts from an opaque colour, so that a run which drew nothing at all would be caught.
    auto picture = DIBits::Create(20, 10, 0xFF123456, true);
    const Shown r = Show(calculator, Snapshot(1, 0, {1, 0}), picture);
    EXPECT_EQ(r.status, AudioCalculator::kFinished);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(picture->At(x, y), 0u);
}

TEST(WaveformCalculatorTest, TheEnvelopeFillsBetweenItsPeaksWithTheGradient)
{
    // Half a block of +0.5, then -0.5: every column spans -0.5 .. 0.5.
    const size_t frames = 256 * 2000;
    std::vector<float> s(frames);
    // The sign changes every 128 frames, so each block of 256 holds both values and its peak is
    // the same everywhere.
    for (size_t i = 0; i < frames; ++i)
        s[i] = (i / 128) % 2 ? -0.5f : 0.5f;
    WaveformSettings settings;
    // An opaque background, so that pixels outside the envelope can be told from those inside by
    // their colour.
    settings.backgroundColour = 0xFF000000;
    Calculator calculator(MakeSource({s}), &settings, false);
    auto picture = DIBits::Create(100, 101, 0, true);
    const Shown r = Show(calculator, Snapshot(1, frames, {0, frames - 1}), picture);
    ASSERT_EQ(r.status, AudioCalculator::kFinished);
    SavePicture(*picture, "envelope");
    // Rows: 1.0 at 0, 0 at 50, -1.0 at 100; the span is rows 25 .. 75.
    for (int x = 0; x < 100; ++x) {
        // Row 50 is the zero line, where the gradient has its middle colour.
        EXPECT_EQ(picture->At(x, 50), 0xFF6EB9FFu) << x;
        EXPECT_EQ(picture->At(x, 5), settings.backgroundColour) << x;
        EXPECT_EQ(picture->At(x, 95), settings.backgroundColour) << x;
        EXPECT_NE(picture->At(x, 30), settings.backgroundColour) << x;
        EXPECT_NE(picture->At(x, 70), settings.backgroundColour) << x;
    }
    // Away from the zero line the gradient leans to the edge colours.
    EXPECT_GT(picture->At(50, 26) & 0xFF0000u, picture->At(50, 50) & 0xFF0000u);
    EXPECT_LT(picture->At(50, 74) & 0xFF0000u, picture->At(50, 50) & 0xFF0000u);
}

} // namespace

namespace {

// Where neighbouring columns differ in height, the difference is drawn as an outline in the lower
// one: in column 49 before the rise and in column 75 after the fall.
TEST(WaveformCalculatorTest, StepsBetweenColumnsAreOutlinedInTheLowerColumn)
{
    // 20 blocks a column: +-0.2 in columns 0-49, +-0.8 in 50-74, +-0.2 again from 75.
    const size_t frames = 256 * 2000;
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        const size_t column = i / (256 * 20);
        const float a = column >= 50 && column < 75 ? 0.8f : 0.2f;
        s[i] = (i / 128) % 2 ? -a : a;
    }
    Calculator calculator(MakeSource({s}), &kDefaults, false);
    auto picture = DIBits::Create(100, 101, 0, true);
    ASSERT_EQ(Show(calculator, Snapshot(1, frames, {0, frames - 1}), picture).status, AudioCalculator::kFinished);
    SavePicture(*picture, "steps");
    // Rows: 0.8 at 10, 0.2 at 40, -0.2 at 60, -0.8 at 90; fade 1, so the upper
    // outline's alpha is 127 and the lower's 159.
    const struct {
        // The alpha goes with the direction of the step and not with the edge: both edges of the
        // rise expect 0x7F, both edges of the fall 0x9F. The rows checked stop two short of the
        // column's own span, which covers 40 to 60.
        const char* step;
        int column, from, to;
        uint32_t colour;
    } cases[] = {
        {"up, top edge", 49, 10, 38, 0x7F000000u},
        {"up, bottom edge", 49, 62, 90, 0x7F000000u},
        {"down, top edge", 75, 10, 38, 0x9F000000u},
        {"down, bottom edge", 75, 62, 90, 0x9F000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        for (int y = c.from; y <= c.to; ++y)
            EXPECT_EQ(picture->At(c.column, y), c.colour) << y;
    }
    // The spans themselves keep their gradient.
    EXPECT_EQ(picture->At(60, 50), kDefaults.envelopeZeroColour);
    // Only the alpha is compared: the tall columns stay opaque right beside the translucent
    // outlines.
    EXPECT_EQ(picture->At(60, 20) >> 24, 0xFFu);
}

// A partial redraw must leave exactly the pixels that a full drawing gives, inside the redrawn
// part and outside it.
TEST(WaveformCalculatorTest, RedrawingPartOfTheEnvelopeGivesTheFullDrawingsPixels)
{
    // 200 samples a column, each column +-a(column) with zeros at its ends, so that the
    // columns' peaks are their own. The heights change from column to column (steps up and
    // down, across every 64 columns too) but not near the ends of the part redrawn below,
    // whose first column is not joined to the one before it.
    const int width = 200;
    const size_t perColumn = 200, frames = perColumn * width;
    const auto height = [](int column) {
        if ((column >= 25 && column <= 33) || (column >= 166 && column <= 176))
            return 0.3f;
        // From 0.1 up to 0.82 in steps of 0.08; column 1 gives 7 and so 0.66. The flat stretches
        // above surround columns 29 and 171, where the redraw begins and ends.
        return 0.1f + 0.08f * static_cast<float>((column * 7) % 10);
    };
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = i % perColumn;
        const float a = height(static_cast<int>(i / perColumn));
        // Neighbouring columns share their boundary sample. With zeros at both ends that sample
        // cannot lift a low column to the height of the one beside it.
        s[i] = at < 10 || at >= perColumn - 10 ? 0.0f : at % 2 ? -a : a;
    }
    for (const bool bothLanes : {false, true}) {
        SCOPED_TRACE(bothLanes ? "both lanes" : "the lower lane");
        // Both lanes carry the same signal, so the same columns are expected to come out right in
        // each.
        Calculator calculator(MakeSource({s, s}), &kDefaults, false);
        auto picture = DIBits::Create(width, 203, 0, true);
        const AudioScaleInfo snapshot = Snapshot(2, frames, {0, frames - 1});
        ASSERT_EQ(Show(calculator, snapshot, picture).status, AudioCalculator::kFinished);
        const DIBits full = picture->Clone();
        // Columns 29 .. 171 (the draw range's columns widened by one) start from a colour no
        // drawing uses, in the second lane or in both.
        for (int lane = bothLanes ? 0 : 1; lane < 2; ++lane) {
            // When only the lower lane is overpainted, the upper one still holds its finished
            // drawing. Translucent outlines blended over it once more would come out darker, so
            // that lane shows whether the redraw clears before it draws.
            const value_range<int> rows = calculator.GetLaneRows(lane);
            for (int y = rows.first; y <= rows.last; ++y)
                for (int x = 29; x <= 171; ++x)
                    picture->At(x, y) = 0xFF00FF00u;
        }
        // No data is stale and the draw range is 6000 to 34199, that is columns 30 to 170. The
        // peaks of the first run have to serve again.
        calculator.SetRanges({1, 0}, {30 * perColumn, 170 * perColumn + perColumn - 1});
        ASSERT_EQ(calculator.Calculate(picture), AudioCalculator::kFinished);
        // The whole picture is compared, so a redraw that touched columns outside 29 to 171 and
        // got them wrong would fail too.
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < width; ++x)
                if (picture->At(x, y) != full.At(x, y))
                    FAIL() << x << "," << y << std::hex << " " << picture->At(x, y) << " " << full.At(x, y);
    }
}

} // namespace

namespace {

// Once the block peaks are known, a new amplitude zoom or another view at this scale must be drawn
// from them without going back to the source.
TEST(WaveformCalculatorTest, AZoomedOutRedrawReadsNothing)
{
    const uint64_t frames = 256 * 1000;
    auto source = std::make_shared<TroubledSource>(frames, false);
    Calculator calculator(source, &kDefaults, false);
    auto picture = DIBits::Create(100, 50, 0, true);
    AudioScaleInfo snapshot = Snapshot(1, frames, {0, frames - 1});
    ASSERT_EQ(Show(calculator, snapshot, picture).status, AudioCalculator::kFinished);
    const int reads = source->reads;
    // Makes sure that the first run did read; otherwise equal counts at the end would prove
    // nothing.
    EXPECT_GT(reads, 0);
    snapshot.ampVisible = {-0.5f, 0.5f};
    ASSERT_EQ(Show(calculator, snapshot, picture).status, AudioCalculator::kFinished);
    // Starts inside a block, at 2550 samples a column, which is still coarse enough to use the
    // kept blocks.
    snapshot.visible = {1000, frames - 1};
    ASSERT_EQ(Show(calculator, snapshot, picture).status, AudioCalculator::kFinished);
    EXPECT_EQ(source->reads, reads);
    // The peaks kept from the first run.
    EXPECT_EQ(calculator.GetColumnEnvelope()[0][50], (WaveformCalculator::Peak {0.5f, 0.5f}));
}

} // namespace

namespace {

// 100 samples over 200 columns are 2 pixels a sample: enough for the curve, too few for sample
// points. The view starts at frame 300 of 1000, so the interpolation has real neighbours on both
// sides.
TEST(WaveformCalculatorTest, TheCurveIsStrokedAlongTheSamplesOverATransparentBackground)
{
    // A constant 0.5: the curve runs along row 25 of a 101-row lane (1.0 at 0, 0 at 50).
    const size_t frames = 1000;
    Calculator calculator(MakeSource({std::vector<float>(frames, 0.5f)}), &kDefaults, false);
    auto picture = DIBits::Create(200, 101, 0, true);
    ASSERT_EQ(Show(calculator, Snapshot(1, frames, {300, 399}), picture).status, AudioCalculator::kFinished);
    ASSERT_GE(calculator.GetCurve()[0].size(), 2u);
    // Leaves out two columns at each side, where the stroke ends.
    for (int x = 2; x < 198; ++x) {
        const uint32_t p = picture->At(x, 25);
        // Smoothing may lower the alpha, so only a lower bound is set. The colour itself must be
        // exact, which shows that it is stored without being multiplied by the alpha.
        EXPECT_GT(p >> 24, 0x80u) << x;
        EXPECT_EQ(p & 0x00FFFFFFu, kDefaults.curveColour & 0x00FFFFFFu) << x;
        EXPECT_EQ(picture->At(x, 10), kDefaults.backgroundColour) << x;
        EXPECT_EQ(picture->At(x, 50), kDefaults.zeroLineColour) << x;
    }
}

} // namespace
