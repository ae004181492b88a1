/*
 * Turns a source's samples into a picture with one waveform per lane. Compute runs the passes in a
 * fixed order: ComputeLevels stores a minimum and maximum per block of frames, Prepare turns those
 * pairs or freshly read samples into column peaks, sample points and curve points, and Draw paints
 * them through DrawLanes. The passes share their results in members such as levels,
 * columnEnvelope, curve and fade, so drawing fits only the width and lanes last prepared. The peak
 * helpers skip NaN and infinities, trying a quick loop before a checked one.
 */
#include "vesk/display/WaveformCalculator.h"

#include "ui/core/AGGRenderer.h"
#include "ui/core/BlendArgb.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace UI {

namespace {

// Rows and columns a lane may be written in; everything else is left alone.
struct LaneArea {
    // The bounds are inclusive and the three writing methods test them, so the drawing code may
    // aim at rows beyond the lane, such as top - 2 for an outline, without spilling into the next
    // lane or outside the redrawn columns.
    DIBits& picture;
    int top, bottom, left, right;

    bool Inside(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    void Put(int x, int y, uint32_t colour) const
    {
        if (Inside(x, y))
            picture.At(x, y) = colour;
    }
    void Blend(int x, int y, uint32_t colour, float factor) const
    {
        if (Inside(x, y))
            picture.At(x, y) = BlendArgb(picture.At(x, y), colour, factor);
    }
    void Over(int x, int y, uint32_t colour) const
    {
        if (Inside(x, y))
            picture.At(x, y) = BlendArgbOver(picture.At(x, y), colour);
    }
};

// The order can arrive as raw bytes and is later cast to unsigned for the interpolator, where -1
// would become a huge number; records therefore pass through here before they are stored.
WaveformSettings Checked(WaveformSettings s)
{
    s.interpolationOrder = std::clamp(s.interpolationOrder, 0, WaveformSettings::kMaxInterpolationOrder);
    return s;
}

// Decides whether new settings need a full redraw. A field that is not compared here does not ask
// for one by itself, so a new field that affects the drawing belongs in this comparison.
bool SameLook(const WaveformSettings& a, const WaveformSettings& b)
{
    const uint32_t WaveformSettings::*colours[] = {
        &WaveformSettings::backgroundColour,    &WaveformSettings::zeroLineColour,
        &WaveformSettings::pointColour,         &WaveformSettings::topRowColour,
        &WaveformSettings::envelopeAboveColour, &WaveformSettings::envelopeZeroColour,
        &WaveformSettings::envelopeBelowColour, &WaveformSettings::spareColour,
        &WaveformSettings::curveColour,         &WaveformSettings::peakAboveColour,
        &WaveformSettings::peakZeroColour,      &WaveformSettings::peakBelowColour,
        &WaveformSettings::outlineColour,
    };
    for (auto colour : colours)
        if (a.*colour != b.*colour)
            return false;
    return a.interpolationOrder == b.interpolationOrder && a.fineDetail == b.fineDetail &&
           a.alphaOverride == b.alphaOverride && a.alphaOverrideOn == b.alphaOverrideOn;
}

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

// Minimum and maximum of the finite values; (0, 0) when there are none.
template <typename Value> WaveformCalculator::Peak FinitePeak(size_t count, Value value)
{
    // The bounds start crossed, so low <= high holds only once a finite value has been seen.
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (size_t i = 0; i < count; ++i) {
        const float v = value(i);
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    return low <= high ? WaveformCalculator::Peak {low, high} : WaveformCalculator::Peak {0.0f, 0.0f};
}

// Per channel the lows and highs of four running lanes folded into one pair; (0, 0) where a
// channel saw nothing finite.
void FoldPeaks(__m128 low, __m128 high, unsigned channels, WaveformCalculator::Peak* out)
{
    float lows[4], highs[4];
    _mm_storeu_ps(lows, low);
    _mm_storeu_ps(highs, high);
    for (unsigned c = 0; c < channels; ++c) {
        float a = lows[c], b = highs[c];
        // With 2 channels, lanes 0 and 2 belong to channel 0 and lanes 1 and 3 to channel 1; with
        // 1 channel all four fold together, and with 4 nothing is left to fold.
        for (unsigned l = c + channels; l < 4; l += channels) {
            a = std::min(a, lows[l]);
            b = std::max(b, highs[l]);
        }
        out[c] = a <= b ? WaveformCalculator::Peak {a, b} : WaveformCalculator::Peak {0.0f, 0.0f};
    }
}

// The finite minimum and maximum of each of `channels` (1, 2 or 4) interleaved
// channels over `frames` frames (a multiple of 4): the overview's inner loop.
// NaN and the infinities fail the finite test and leave the running values alone.
// Frame f of a lane, with the source's channel count and the lane mode asked once by the caller.
inline float LaneSampleOf(const float* interleaved, size_t frame, int lane, unsigned channels, bool singleLane)
{
    // In single-lane mode the lane number is ignored and the channels are averaged: 0.5 and -0.1
    // give 0.2. Otherwise the lane number is the channel index and must be below channels.
    const float* at = interleaved + frame * channels;
    if (!singleLane)
        return at[lane];
    float sum = 0.0f;
    for (unsigned c = 0; c < channels; ++c)
        sum += at[c];
    return sum * (1.0f / static_cast<float>(channels));
}

void FinitePeaksChecked(const float* p, size_t frames, unsigned channels, WaveformCalculator::Peak* out)
{
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    // Clears the sign bit, so that one comparison with infinity covers both signs; a NaN fails it
    // as well, because comparisons with NaN are false.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 minusInf = _mm_sub_ps(_mm_setzero_ps(), inf);
    // Four running pairs, so that no min or max waits for the one before.
    __m128 low[4] = {inf, inf, inf, inf}, high[4] = {minusInf, minusInf, minusInf, minusInf};
    const size_t values = frames * channels;
    size_t i = 0;
    auto step = [&](int k, size_t at) {
        const __m128 v = _mm_loadu_ps(p + at);
        const __m128 finite = _mm_cmplt_ps(_mm_and_ps(v, magnitude), inf);
        // A value that is not finite is replaced by one that cannot win: +infinity for the
        // minimum, -infinity for the maximum. This needs no branch.
        const __m128 kept = _mm_and_ps(finite, v);
        low[k] = _mm_min_ps(low[k], _mm_or_ps(kept, _mm_andnot_ps(finite, inf)));
        high[k] = _mm_max_ps(high[k], _mm_or_ps(kept, _mm_andnot_ps(finite, minusInf)));
    };
    // Sixteen values at a time feed the four pairs, and the rest goes four at a time into pair 0.
    // Both loops load whole groups of four, so a count that is not a multiple of 4 would be read
    // past its end. Value i stays in lane i % 4, which FoldPeaks relies on.
    for (; i + 16 <= values; i += 16)
        for (int k = 0; k < 4; ++k)
            step(k, i + 4 * static_cast<size_t>(k));
    for (; i < values; i += 4)
        step(0, i);
    for (int k = 1; k < 4; ++k) {
        low[0] = _mm_min_ps(low[0], low[k]);
        high[0] = _mm_max_ps(high[0], high[k]);
    }
    FoldPeaks(low[0], high[0], channels, out);
}

using Lanes8 = float __attribute__((vector_size(32)));

// Lanes are filled with memcpy in place: a function passing them by value would change its
// calling convention between the AVX2 clone and the default one.
#define VESK_LOAD_LANES(name, pointer)                                                                                 \
    Lanes8 name;                                                                                                       \
    std::memcpy(&name, (pointer), sizeof name)

// Plain running minima and maxima of `values` values (a multiple of 4), with the sample first so
// that NaN passes over, folded into four lanes (value i in lane i % 4): eight values an
// instruction on processors with AVX2, in four independent pairs of running values.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void RunningPeaks(const float* p, size_t values,
                                                                              float* low4, float* high4)
{
    const float inf = std::numeric_limits<float>::infinity();
    Lanes8 l0 = {inf, inf, inf, inf, inf, inf, inf, inf};
    Lanes8 h0 = -l0;
    Lanes8 l1 = l0, l2 = l0, l3 = l0, h1 = h0, h2 = h0, h3 = h0;
    size_t i = 0;
    for (; i + 32 <= values; i += 32) {
        VESK_LOAD_LANES(a, p + i);
        VESK_LOAD_LANES(b, p + i + 8);
        VESK_LOAD_LANES(c, p + i + 16);
        VESK_LOAD_LANES(d, p + i + 24);
        // A NaN compares false, so the running value is kept. Written as l0 < a ? l0 : a the same
        // line would store the NaN.
        l0 = a < l0 ? a : l0;
        h0 = a > h0 ? a : h0;
        l1 = b < l1 ? b : l1;
        h1 = b > h1 ? b : h1;
        l2 = c < l2 ? c : l2;
        h2 = c > h2 ? c : h2;
        l3 = d < l3 ? d : l3;
        h3 = d > h3 ? d : h3;
    }
    l0 = l1 < l0 ? l1 : l0;
    l2 = l3 < l2 ? l3 : l2;
    l0 = l2 < l0 ? l2 : l0;
    h0 = h1 > h0 ? h1 : h0;
    h2 = h3 > h2 ? h3 : h2;
    h0 = h2 > h0 ? h2 : h0;
    float low[8], high[8];
    std::memcpy(low, &l0, sizeof low);
    std::memcpy(high, &h0, sizeof high);
    // The remaining values go to the lower four lanes; i is a multiple of 4 here, so p[i + k]
    // still belongs to lane k.
    for (; i < values; i += 4)
        for (int k = 0; k < 4; ++k) {
            const float v = p[i + k];
            low[k] = v < low[k] ? v : low[k];
            high[k] = v > high[k] ? v : high[k];
        }
    // Lanes k and k + 4 hold values whose indices agree modulo 4, so folding them keeps
    // interleaved channels apart.
    for (int k = 0; k < 4; ++k) {
        low4[k] = low[k + 4] < low[k] ? low[k + 4] : low[k];
        high4[k] = high[k + 4] > high[k] ? high[k + 4] : high[k];
    }
}

#undef VESK_LOAD_LANES

// The same answer for nearly every block in a quarter of the work: a plain min and max with the
// sample first, which passes over NaN. What may differ from the checked loop (infinities, and
// which zero of +0 and -0 is kept) shows in the result as an infinity or a zero, and only then
// the block goes through the checked loop. Otherwise equal values are equal bits, and the
// order in which the values are taken cannot matter.
void FinitePeaksInterleaved(const float* p, size_t frames, unsigned channels, WaveformCalculator::Peak* out)
{
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 minusInf = _mm_sub_ps(_mm_setzero_ps(), inf);
    float lows[4], highs[4];
    RunningPeaks(p, frames * channels, lows, highs);
    const __m128 low = _mm_loadu_ps(lows), high = _mm_loadu_ps(highs);
    const __m128 zero = _mm_setzero_ps();
    // A lane that saw only NaN still has low = +infinity and high = -infinity. That is not flagged
    // and needs no second pass, since FoldPeaks turns crossed bounds into (0, 0).
    const __m128 unsure = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(low, zero), _mm_cmpeq_ps(high, zero)),
                                    _mm_or_ps(_mm_cmpeq_ps(low, minusInf), _mm_cmpeq_ps(high, inf)));
    if (_mm_movemask_ps(unsure) != 0) {
        FinitePeaksChecked(p, frames, channels, out);
        return;
    }
    FoldPeaks(low, high, channels, out);
}

// FinitePeak of count consecutive samples by the same shortcut as the blocks: plain running
// values first, the checked loop only when the answer holds an infinity or a zero.
WaveformCalculator::Peak SamplesPeak(const float* p, size_t count)
{
    const float inf = std::numeric_limits<float>::infinity();
    float lows[4] = {inf, inf, inf, inf}, highs[4] = {-inf, -inf, -inf, -inf};
    // RunningPeaks takes multiples of 4 only: of 10 samples it gets 8, and the loop below takes
    // the last 2. With fewer than 4 samples the starting infinities go straight into that loop.
    const size_t body = count & ~size_t {3};
    if (body > 0)
        RunningPeaks(p, body, lows, highs);
    float low = lows[0], high = highs[0];
    for (int k = 1; k < 4; ++k) {
        low = lows[k] < low ? lows[k] : low;
        high = highs[k] > high ? highs[k] : high;
    }
    for (size_t i = body; i < count; ++i) {
        low = p[i] < low ? p[i] : low;
        high = p[i] > high ? p[i] : high;
    }
    // Crossed bounds mean that there were no samples or only NaN; FinitePeak then answers (0, 0).
    if (!(low <= high) || low == 0.0f || high == 0.0f || low == -inf || high == inf)
        return FinitePeak(count, [&](size_t i) { return p[i]; });
    return {low, high};
}

// Row y's pixels of the columns whose fill reaches it (from[i] <= y <= to[i]) get colour; the
// others keep theirs. Branch-free, and the rows not aliasing the bounds, so that it widens.
void FillCovered(uint32_t* __restrict row, const int* __restrict from, const int* __restrict to, size_t count, int y,
                 uint32_t colour)
{
    for (size_t i = 0; i < count; ++i) {
        // The test gives 0 or 1, and subtracting it from 0 gives a mask with no bits or all 32
        // set, which picks the new colour or the old pixel. The single & evaluates both
        // comparisons, so no branch is needed.
        const uint32_t covered = 0u - static_cast<uint32_t>((from[i] <= y) & (y <= to[i]));
        row[i] = (colour & covered) | (row[i] & ~covered);
    }
}

} // namespace

WaveformCalculator::WaveformCalculator(std::shared_ptr<AudioDisplaySource> source, const WaveformSettings* initial,
                                       bool singleLane)
    : AudioCalculator(std::move(source), singleLane), settings(Checked(initial ? *initial : WaveformSettings {}))
{
    // The settings member was built from the checked record, so the order is in range here.
    // Without an initial record the defaults apply.
    interpolator.Init(kPhases, static_cast<unsigned>(settings.interpolationOrder));
}

WaveformCalculator::~WaveformCalculator() = default;

int WaveformCalculator::LaneCount() const
{
    const std::shared_ptr<AudioDisplaySource> source = GetSource();
    if (!source)
        return 0;
    return IsSingleLane() ? 1 : static_cast<int>(source->GetNumChannels());
}

// Takes over the bytes of a settings record. It never asks for a recomputation, because the block
// peaks depend on the samples alone and no setting makes them stale.
void WaveformCalculator::ApplySettings(const std::vector<uint8_t>& bytes, bool* recomputeAll, bool* redrawAll)
{
    *recomputeAll = false;
    *redrawAll = false;
    // A record of another size is not this display's.
    if (bytes.size() != sizeof(WaveformSettings))
        return;
    WaveformSettings incoming;
    std::memcpy(&incoming, bytes.data(), sizeof incoming);
    incoming = Checked(incoming);
    *redrawAll = !SameLook(incoming, settings);
    // The old and new records have to be compared before the assignment overwrites the old one.
    // The interpolator is set up again only for another order.
    const bool newOrder = incoming.interpolationOrder != settings.interpolationOrder;
    settings = incoming;
    if (newOrder)
        interpolator.Init(kPhases, static_cast<unsigned>(settings.interpolationOrder));
}

// Runs one update from start to finish. A stop returns at once, while a failed read is only
// remembered in ok: the drawing still goes ahead, with silence where samples are missing, and the
// last line reports the failure.
int WaveformCalculator::Compute(const std::shared_ptr<DIBits>& picture)
{
    const int width = picture ? picture->Width() : 0;
    if (!ReportRender(100.0f, width, true))
        return kStopped;
    bool ok = true;
    SampleRange data, draw;
    GetRanges(&data, &draw);
    // An empty data range leaves the stored levels as they are, and only the drawing follows.
    if (!data.IsEmpty()) {
        const int status = ComputeLevels(picture);
        if (status == kStopped) {
            ReportRender(100.0f, width, false);
            return kStopped;
        }
        ok = status == kFinished;
    }
    // The levels are up to date by now, so a display without a usable picture still has them for
    // its next one.
    if (!picture || picture->Width() < 0 || picture->Height() < 0 ||
        static_cast<long long>(picture->Width()) * picture->Height() <= 1)
        return kFinished;
    if (GetVisibleRange().IsEmpty()) {
        // Clears whole rows by their stride, so the storage is transparent to its end even where a
        // row is longer than the width.
        std::fill_n(picture->Pixels(), static_cast<size_t>(picture->Stride()) * picture->Height(), 0u);
        return ok ? kFinished : kFailed;
    }
    const int prepared = Prepare(width);
    if (prepared == kStopped) {
        ReportRender(100.0f, width, false);
        return kStopped;
    }
    ok = ok && prepared == kFinished;
    const int drawn = Draw(picture);
    ok = ok && drawn == kFinished;
    if (!ReportRender(100.0f, width, false))
        return kStopped;
    return ok ? kFinished : kFailed;
}

// Refreshes the block peaks that the data range touches. Entry b of a lane covers the kBlockFrames
// frames from b * kBlockFrames on, whatever the zoom, so Prepare can serve any zoomed-out view
// from the levels without reading the source.
int WaveformCalculator::ComputeLevels(const std::shared_ptr<DIBits>&)
{
    ReportProgress(100.0f, true);
    const std::shared_ptr<AudioDisplaySource> source = GetSource();
    const int lanes = LaneCount();
    const unsigned channels = source ? source->GetNumChannels() : 0;
    SampleRange data, draw;
    GetRanges(&data, &draw);

    const uint64_t length = GetLength();
    // Rounded up so that a partial last block counts, and at least 1 so that blocks - 1 does not
    // wrap around for an empty length.
    const uint64_t blocks = std::max<uint64_t>((length + kBlockFrames - 1) / kBlockFrames, 1);
    uint64_t first = data.first / kBlockFrames;
    // One block past the range's last, which a widened draw may reach.
    uint64_t last = std::min<uint64_t>(data.last / kBlockFrames + 1, blocks - 1);
    // A data range that begins beyond the end is pulled back to the last block; otherwise the
    // unsigned count of blocks to compute would be wrong.
    if (first > last)
        first = last;
    // A source that shrank to less than half starts afresh.
    if (!levels.empty() && levels.front().size() > 2 * blocks) {
        levels.clear();
        first = 0;
        last = blocks - 1;
    }
    levels.resize(static_cast<size_t>(std::max(lanes, 0)));
    // Growing keeps the peaks already computed and adds blocks of (0, 0), which stay silent until
    // a data range covers them. Shrinking cuts off the tail.
    for (auto& lane : levels)
        lane.resize(static_cast<size_t>(blocks), Peak {0.0f, 0.0f});
    if (lanes <= 0 || channels == 0) {
        ReportProgress(100.0f, false);
        return kFinished;
    }

    const uint64_t sourceLength = source->GetLength();
    const uint64_t toCompute = last - first + 1;
    // The only seek of the run: the loop never moves the source itself, so each read has to
    // continue where the one before it ended.
    source->SetPosition(first * kBlockFrames);
    std::vector<float> buffer(static_cast<size_t>(kChunkBlocks) * kBlockFrames * channels);
    std::vector<float> mean(kBlockFrames);
    std::vector<Peak> peaks(static_cast<size_t>(lanes));
    bool ok = true;
    for (uint64_t chunk = first; chunk <= last; chunk += kChunkBlocks) {
        // A stop here leaves the blocks of earlier chunks updated and the later ones as they were,
        // so the rest of the range still has to be computed by another run.
        if (!ReportProgress(static_cast<float>((chunk - first) * 100.0 / static_cast<double>(toCompute)), false))
            return kStopped;
        const uint64_t chunkBlocks = std::min<uint64_t>(kChunkBlocks, last - chunk + 1);
        const uint64_t chunkFrames = chunkBlocks * kBlockFrames;
        const uint64_t start = chunk * kBlockFrames;
        // Compared before subtracting, because start can lie past the end and the unsigned
        // difference would wrap to a huge count.
        const uint64_t available = sourceLength > start ? sourceLength - start : 0;
        const auto count = static_cast<uint32_t>(std::min(chunkFrames, available));
        // After a failed read the rest of the run stays silent.
        const bool read = ok && count > 0 && source->ReadInterleaved(count, buffer.data());
        if (ok && count > 0 && !read)
            ok = false;
        // Zeros follow the frames that were read, so a partial last block counts as padded with
        // silence: samples between 0.3 and 0.5 give the pair (0, 0.5) there.
        std::fill(buffer.begin() + (read ? static_cast<ptrdiff_t>(count) * channels : 0), buffer.end(), 0.0f);
        for (uint64_t b = 0; b < chunkBlocks; ++b) {
            const float* frames = buffer.data() + b * kBlockFrames * channels;
            if (IsSingleLane()) {
                // The channels are averaged first and the peak is taken of the average, as in the
                // zoomed-in view. Two channels at 0.5 and -0.5 therefore cancel to 0.
                for (size_t i = 0; i < kBlockFrames; ++i)
                    mean[i] = LaneSampleOf(frames, i, 0, channels, true);
                FinitePeaksInterleaved(mean.data(), kBlockFrames, 1, peaks.data());
            } else if (channels == 1 || channels == 2 || channels == 4) {
                // Of the channel counts only 1, 2 and 4 divide the four vector lanes evenly; 3 or
                // 6 channels go value by value below.
                FinitePeaksInterleaved(frames, kBlockFrames, channels, peaks.data());
            } else {
                for (int lane = 0; lane < lanes; ++lane)
                    peaks[static_cast<size_t>(lane)] = FinitePeak(
                        kBlockFrames, [&](size_t i) { return frames[i * channels + lane]; });
            }
            for (int lane = 0; lane < lanes; ++lane)
                levels[static_cast<size_t>(lane)][static_cast<size_t>(chunk + b)] = peaks[static_cast<size_t>(lane)];
        }
    }
    ReportProgress(100.0f, false);
    return ok ? kFinished : kFailed;
}

// Fills the stores that DrawLanes reads, for this width and the present visible range. Zoomed out
// it condenses the block peaks; otherwise it reads the samples and derives column peaks from them,
// and at closer zoom also the curve and the markers.
int WaveformCalculator::Prepare(int width)
{
    const int lanes = std::max(LaneCount(), 0);
    // Emptied, not dropped: the next redraw fills the same storage.
    const auto emptyLanes = [lanes](auto& perLane) {
        perLane.resize(static_cast<size_t>(lanes));
        for (auto& lane : perLane)
            lane.clear();
    };
    emptyLanes(columnEnvelope);
    emptyLanes(samplePoints);
    emptyLanes(curve);
    const SampleRange visible = GetVisibleRange();
    if (visible.IsEmpty() || width <= 0)
        return kFailed;
    const uint64_t visibleLength = visible.last - visible.first + 1;
    const double samplesPerColumn = static_cast<double>(visibleLength) / width;
    // A view of 2,000,000 samples on 1000 columns has 2000 samples a column: at the threshold of
    // 1024 the block peaks serve it, with fine detail the samples themselves are read.
    const double threshold = settings.fineDetail ? 4096.0 : 1024.0;

    if (samplesPerColumn >= threshold) {
        // Zoomed out nothing is read: the reads' storage goes until the view shows samples again.
        std::vector<float>().swap(interleavedScratch);
        // Swapping with an empty vector gives the memory back, which clear would not do.
        std::vector<float>().swap(laneScratch);
        fade = 1.0f;
        const double start = visible.first / double(kBlockFrames);
        const double end = (visible.first + double(visibleLength)) / double(kBlockFrames);
        const double step = (end - start) / width;
        // The levels must come from a ComputeLevels run with the same lane count, since they are
        // indexed by lane below.
        if (levels.size() != static_cast<size_t>(lanes))
            return kFailed;
        for (int lane = 0; lane < lanes; ++lane) {
            const std::vector<Peak>& peaks = levels[static_cast<size_t>(lane)];
            if (peaks.empty())
                return kFailed;
            const double blocks = static_cast<double>(peaks.size());
            std::vector<Peak>& columns = columnEnvelope[static_cast<size_t>(lane)];
            columns.resize(static_cast<size_t>(width));
            for (int c = 0; c < width; ++c) {
                // A column takes the blocks from its rounded-up start to just before the next
                // column's, so none is missed or used twice. With start 0 and step 2.5, column 0
                // takes blocks 0 to 2 and column 1 blocks 3 and 4.
                const double from = std::ceil(start + c * step);
                if (from >= blocks) {
                    columns[static_cast<size_t>(c)] = {0.0f, 0.0f};
                    continue;
                }
                const double to = std::min(std::ceil(start + (c + 1) * step), blocks);
                Peak peak {1e12f, -1e12f};
                for (auto b = static_cast<size_t>(from); b < static_cast<size_t>(to); ++b) {
                    peak.first = std::min(peak.first, peaks[b].first);
                    peak.second = std::max(peak.second, peaks[b].second);
                }
                columns[static_cast<size_t>(c)] = peak;
            }
        }
        return kFinished;
    }

    const double pixelsPerSample = width / static_cast<double>(visibleLength);
    const double T = 0.25 * (settings.fineDetail ? 0.1 : 1.0);
    // The curve appears when fewer than 4 samples share a column, or fewer than 40 with fine
    // detail; markers need more than 3 pixels a sample. On 1000 columns 2000 samples give 0.5
    // pixels each, so there is a curve but no markers.
    const bool curveMode = pixelsPerSample > T;
    const bool pointMode = pixelsPerSample > 3.0;
    double t;
    // Eases the envelope out before the curve replaces it: fade falls from 1 at a fifth of T to 0
    // at T. With T = 0.25 and 0.15 pixels a sample, t is 0.1 / 0.2 = 0.5 and fade is about 0.29.
    if (pixelsPerSample <= 0.2 * T)
        t = 0.0;
    else if (pixelsPerSample >= T + 1e-12)
        t = 1.0;
    else
        t = (pixelsPerSample - 0.2 * T) / (T + 1e-12 - 0.2 * T);
    fade = static_cast<float>(1.0 - std::sqrt(t));
    envelopeAlpha = 255.0f;
    // This is a half size: a marker spans 2 * markerSize + 1 pixels, so 4 gives 9 pixels and 0 a
    // single one. The steps keep a marker narrower than its sample.
    markerSize = pixelsPerSample > 60   ? 4
                 : pixelsPerSample > 30 ? 3
                 : pixelsPerSample > 16 ? 2
                 : pixelsPerSample > 8  ? 1
                                        : 0;

    const int margin = curveMode ? interpolator.Margin() : 0;
    const uint64_t length = GetLength();
    SampleRange data, draw;
    GetRanges(&data, &draw);
    // The curve at one place also depends on samples up to a margin away, so the draw range is
    // widened by that much and stored again, where RedrawColumns picks it up. Both ends are held
    // inside the length, the lower one without wrapping below 0.
    SampleRange widened = draw.IsEmpty() ? data : draw;
    if (!widened.IsEmpty() && length > 0) {
        widened.first = widened.first > uint64_t(margin) ? widened.first - margin : 0;
        widened.last = std::min<uint64_t>(widened.last + margin, length - 1);
        SetRanges(data, widened);
    }

    const std::shared_ptr<AudioDisplaySource> source = GetSource();
    const unsigned channels = source ? source->GetNumChannels() : 0;
    if (lanes == 0 || channels == 0)
        return kFinished;
    const uint64_t from = visible.first > uint64_t(margin) ? visible.first - margin : 0;
    // Counts the margin samples that would lie before the source's start. With a margin of 8 and a
    // view starting at sample 3, from is 0 and lead is 8 - 3 = 5: five zeros stand for samples -5
    // to -1.
    const auto lead = static_cast<size_t>(margin - static_cast<int64_t>(visible.first - from));
    source->SetPosition(from);
    const uint64_t sourceLength = source->GetLength();
    // With nothing left to read the stores stay empty, and DrawLanes paints only the background
    // and the zero line.
    if (source->GetPosition() >= sourceLength)
        return kFinished;
    const size_t span = static_cast<size_t>(visibleLength) + 2 * static_cast<size_t>(margin);
    const size_t wanted = span - lead;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(wanted, sourceLength - from));
    // Not cleared first: a read that succeeds writes every value, and a failed one is silenced.
    const size_t values = static_cast<size_t>(count) * channels;
    interleavedScratch.resize(std::max<size_t>(values, 1));
    float* const interleaved = interleavedScratch.data();
    const bool readOk = count == 0 || source->ReadInterleaved(count, interleaved);
    if (!readOk)
        std::fill_n(interleaved, values, 0.0f);

    // The interpolator may read a whole filter past either end of the margin.
    const size_t pad = interpolator.GetTaps() + 1;
    std::vector<float>& samples = laneScratch;
    // The layout is pad, margin, visible samples, margin, pad, so the first visible sample sits at
    // pad + margin. With a margin of 8 and a lead of 5, sample 0 goes to pad + 5 and sample 3, the
    // first visible one, to pad + 8.
    samples.resize(span + 2 * pad);
    const double columnsPerSample = width / static_cast<double>(visibleLength);
    const bool singleLane = IsSingleLane();
    for (int lane = 0; lane < lanes; ++lane) {
        // Zeros where nothing was read; what was read is written whole below.
        float* laneSamples = samples.data() + pad + lead;
        std::fill(samples.data(), laneSamples, 0.0f);
        std::fill(laneSamples + count, samples.data() + samples.size(), 0.0f);
        if (singleLane && channels == 2) {
            // The common stereo average in a loop the compiler widens; the same sums as below.
            const float* in = interleaved;
            for (size_t f = 0; f < count; ++f)
                laneSamples[f] = ((0.0f + in[2 * f]) + in[2 * f + 1]) * 0.5f;
        } else {
            for (size_t f = 0; f < count; ++f)
                laneSamples[f] = LaneSampleOf(interleaved, f, lane, channels, singleLane);
        }
        const float* visibleSamples = samples.data() + pad + margin;

        std::vector<Peak>& columns = columnEnvelope[static_cast<size_t>(lane)];
        columns.resize(static_cast<size_t>(width));
        // The column peaks are taken while the samples still hold their NaN and infinities, which
        // SamplesPeak skips. After the replacement below they would count as 0 and stretch a
        // column's range to the zero line.
        for (int c = 0; c < width; ++c) {
            // Both ends are inclusive, so neighbouring columns can share a boundary sample. With
            // 1000 samples on 100 columns, column 0 covers samples 0 to 10 and column 1 samples 10
            // to 20, as 9.5 rounds to the even 10 and 19.5 to 20.
            const double a = std::nearbyint(c * static_cast<double>(visibleLength) / width - 0.5);
            const double b = std::nearbyint((c + 1) * static_cast<double>(visibleLength) / width - 0.5);
            const auto i0 = static_cast<size_t>(std::max(a, 0.0));
            const auto i1 = static_cast<size_t>(std::min(b, static_cast<double>(visibleLength - 1)));
            columns[static_cast<size_t>(c)] = i1 >= i0 ? SamplesPeak(visibleSamples + i0, i1 - i0 + 1) : Peak {0, 0};
        }
        // What is not a number is drawn at the zero line. Every value is stored again, so that
        // the loop widens; finite ones keep their bits.
        for (float& v : samples)
            v = std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.0f;
        if (pointMode) {
            // A marker sits at the centre of its sample: at 10 columns a sample, samples 0 and 1
            // fall on 4.5 and 14.5, which round to the even columns 4 and 14.
            auto& points = samplePoints[static_cast<size_t>(lane)];
            points.resize(static_cast<size_t>(visibleLength));
            for (uint64_t i = 0; i < visibleLength; ++i)
                points[static_cast<size_t>(i)] = {static_cast<int>(std::nearbyint((i + 0.5) * columnsPerSample - 0.5)),
                                                  visibleSamples[i]};
        }
        if (curveMode) {
            // Curve points per sample, made even so that i = n / 2 gives p = 0, exactly on a
            // sample. At 0.3 pixels a sample the 2 is raised to 4, at 1.1 the 9 drops to 8, and
            // from 4 pixels on the limit of 32 holds.
            int n = static_cast<int>(std::nearbyint(pixelsPerSample * 8.0));
            n = std::clamp(n - n % 2, 4, 32);
            auto& points = curve[static_cast<size_t>(lane)];
            // The extra point closes the far edge of the last sample: p runs from -0.5 to
            // visibleLength - 0.5, which spans the whole picture.
            points.resize(static_cast<size_t>(n) * visibleLength + 1);
            const float* base = samples.data() + pad;
            for (size_t i = 0; i < points.size(); ++i) {
                const double p = static_cast<double>(i) / n - 0.5;
                // The base is the start of the margin, not the first visible sample, hence the
                // added margin.
                float value = interpolator.Interpolate(base, p + margin);
                if (!std::isfinite(value))
                    value = 0.0f;
                points[i] = {static_cast<float>((p + 0.5) * columnsPerSample - 0.5), value};
            }
        }
    }
    return readOk ? kFinished : kFailed;
}

int WaveformCalculator::Draw(const std::shared_ptr<DIBits>& picture)
{
    return DrawLanes(picture, LaneLook {false, settings.outlineColour & 0x00FFFFFFu, false});
}

WaveformCalculator::LaneColours WaveformCalculator::MakeLaneColours(const LaneLook& look) const
{
    // The gradient by row offset from a lane's top, taken from lane 0.
    LaneColours colours;
    const value_range<int> lane0 = GetLaneRows(0);
    const int laneRows = lane0.IsEmpty() ? 0 : lane0.last - lane0.first + 1;
    colours.rows = laneRows;
    colours.gradient.assign(static_cast<size_t>(laneRows), 0u);
    // The exact row, not a whole one, so that the gradient is centred on the zero line even when
    // it falls between two rows.
    const double zeroRow = ValueToRow(0, 0.0f, false).value;
    const uint32_t alpha = settings.alphaOverrideOn ? settings.alphaOverride
                                                    : static_cast<uint32_t>(std::lround(envelopeAlpha));
    for (int i = 0; i < laneRows; ++i) {
        const double d = (zeroRow - (lane0.first + i)) / laneRows;
        // The colour moves from the zero colour towards the edge colour with the distance from the
        // zero line in lane heights. Half a lane away at fade 1, s is about 1 - exp(-1.87) = 0.85;
        // at fade 0 it is 0 in every row, which leaves the flat zero colour.
        const double s = 1.0 - std::exp(-4.0 * fade * std::pow(std::fabs(d), 1.1));
        if (!std::isfinite(s))
            continue;
        const uint32_t edge = lane0.first + i < zeroRow ? settings.envelopeAboveColour : settings.envelopeBelowColour;
        uint32_t colour = (alpha & 0xFFu) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const double zero = Channel(settings.envelopeZeroColour, shift);
            const double value = std::round(zero + (double(Channel(edge, shift)) - zero) * s);
            colour |= static_cast<uint32_t>(std::clamp(value, 0.0, 255.0)) << shift;
        }
        colours.gradient[static_cast<size_t>(i)] = colour;
    }
    if (look.topRowLine && laneRows > 0)
        colours.gradient[0] = settings.topRowColour;
    const uint32_t rgb = look.outlineRgb;
    // At alpha 255 and fade 1 the upper outline gets 127 and the lower one 159, so the lower is
    // stronger. Both shrink with fade, so the outlines have vanished by the time the curve takes
    // over.
    const auto roundedAlpha = static_cast<unsigned>(std::lround(envelopeAlpha));
    colours.upperOutline = rgb | static_cast<uint32_t>(static_cast<float>(roundedAlpha / 2) * fade) << 24;
    colours.lowerOutline = rgb | static_cast<uint32_t>(static_cast<float>(roundedAlpha * 5 / 8) * fade) << 24;
    return colours;
}

// Finds the inclusive columns that a redraw must repaint; false means that the picture can stay as
// it is.
bool WaveformCalculator::RedrawColumns(int width, int& left, int& right) const
{
    const SampleRange visible = GetVisibleRange();
    const uint64_t visibleLength = visible.IsEmpty() ? 0 : visible.last - visible.first + 1;
    SampleRange data, draw;
    GetRanges(&data, &draw);
    const SampleRange redraw = RangeUnion(draw, data);
    left = 0;
    right = width - 1;
    // With fewer samples than columns a sample spans more than one column, so the whole width is
    // redrawn instead of working out which columns it touches.
    if (visibleLength < static_cast<uint64_t>(width))
        return true;
    if (redraw.IsEmpty())
        return false;
    const ScaleValue<int64_t> a = SampleToColumn(redraw.first, false);
    const ScaleValue<int64_t> b = SampleToColumn(redraw.last, false);
    if (!a.valid || !b.valid)
        return false;
    // One column more on each side, because the envelope's outline steps also write into the
    // neighbouring column: changed columns 4 to 9 repaint 3 to 10. The limits are applied in 64
    // bits, before the cast to int.
    left = static_cast<int>(std::clamp<int64_t>(a.value - 1, 0, width - 1));
    right = static_cast<int>(std::clamp<int64_t>(b.value + 1, 0, width - 1));
    return !(b.value + 1 < 0 || a.value - 1 > width - 1);
}

// Draws one lane's column ranges in three passes: it computes the spans and joins them, fills
// them, then adds soft ends and outlines. Rows grow downwards, so yMin, the row of the smallest
// value, is the lower end on screen and normally the larger number.
void WaveformCalculator::DrawEnvelope(DIBits& image, int lane, value_range<int> rows, int left, int right,
                                      const LaneColours& colours)
{
    const LaneArea area {image, rows.first, rows.last, left, right};
    const auto& envelope = columnEnvelope[static_cast<size_t>(lane)];
    const uint32_t upperOutline = colours.upperOutline, lowerOutline = colours.lowerOutline;
    const auto tableColour = [&](int y) { return colours.At(y - rows.first); };
    const double lowValue = RowToValue(lane, rows.last + 1, false);
    const double highValue = RowToValue(lane, std::trunc(rows.first - 1.5), false);
    // Peaks are held to values just outside the lane, so an overshooting one runs off the edge
    // instead of reaching far away. Taking min and max makes this work whichever way the scale
    // runs.
    const double clampLow = std::min(lowValue, highValue), clampHigh = std::max(lowValue, highValue);
    // Rows a span may reach: its ends and outline stay within two rows of the lane.
    const double rowLimitLow = rows.first - 3.0, rowLimitHigh = rows.last + 3.0;
    const size_t count = static_cast<size_t>(right - left + 1);
    envelopeSpans.resize(count);
    fillFrom.resize(count);
    fillTo.resize(count);

    // The spans first, each joined to the one before it.
    bool havePrevious = false;
    double prevYMin = 0, prevYMax = 0;
    for (int c = left; c <= right; ++c) {
        const size_t i = static_cast<size_t>(c - left);
        EnvelopeSpan& span = envelopeSpans[i];
        // Nothing filled unless the span is drawn.
        fillFrom[i] = rows.last + 1;
        fillTo[i] = rows.first - 1;
        const Peak peak = envelope[static_cast<size_t>(c)];
        const float low = static_cast<float>(std::clamp(double(peak.first), clampLow, clampHigh));
        const float high = static_cast<float>(std::clamp(double(peak.second), clampLow, clampHigh));
        const ScaleValue<double> rowLow = ValueToRow(lane, low, false);
        const ScaleValue<double> rowHigh = ValueToRow(lane, high, false);
        if (!rowLow.valid || !rowHigh.valid || !std::isfinite(rowLow.value) || !std::isfinite(rowHigh.value)) {
            // A column without usable rows also breaks the chain, so the next span neither joins
            // it nor draws a step from it.
            span.drawn = false;
            havePrevious = false;
            continue;
        }
        double yMin = std::clamp(rowLow.value, rowLimitLow, rowLimitHigh);
        double yMax = std::clamp(rowHigh.value, rowLimitLow, rowLimitHigh);
        // A gap is closed by stretching this span: after rows 10 to 20, a span of 30 to 40 becomes
        // 20 to 40. The stretched ends are what the next column is compared with.
        if (havePrevious) {
            // Neighbouring spans always touch.
            yMin = std::max(yMin, prevYMax);
            yMax = std::min(yMax, prevYMin);
        }
        span.drawn = true;
        span.joined = havePrevious;
        // Splits each end into whole rows and a fraction beyond them. Ends at 10.3 and 20.25 give
        // top 11 with ft = 0.7 and bottom 20 with fb = 0.25, so row 10 is covered by 0.7 and row
        // 21 by 0.25.
        span.bottom = static_cast<int>(std::floor(yMin));
        span.fb = yMin - span.bottom;
        span.top = static_cast<int>(std::ceil(yMax));
        span.ft = span.top - yMax;
        fillFrom[i] = std::max(span.top, rows.first);
        fillTo[i] = std::min(span.bottom, rows.last);
        havePrevious = true;
        prevYMin = yMin;
        prevYMax = yMax;
    }

    // The spans' rows, filled along the picture's rows rather than down each column. A column's
    // fill writes only its own column, and column by column it comes before every other write
    // there (its own ends and outline, the next column's steps), so filling every span first
    // gives the same picture.
    constexpr size_t kTile = 64;
    // Tiles keep the row range local, so that a loud stretch does not make quiet ones walk through
    // its rows. If a tile has nothing to fill, first stays above last and the row loop does not
    // run.
    for (size_t from = 0; from < count; from += kTile) {
        const size_t to = std::min(from + kTile, count);
        int first = rows.last + 1, last = rows.first - 1;
        for (size_t i = from; i < to; ++i)
            if (fillFrom[i] <= fillTo[i]) {
                first = std::min(first, fillFrom[i]);
                last = std::max(last, fillTo[i]);
            }
        for (int y = first; y <= last; ++y)
            FillCovered(&image.At(left, y) + from, fillFrom.data() + from, fillTo.data() + from, to - from, y,
                        tableColour(y));
    }

    // Then, column by column, the ends, the outline and the steps from the previous span.
    for (int c = left; c <= right; ++c) {
        const EnvelopeSpan& span = envelopeSpans[static_cast<size_t>(c - left)];
        if (!span.drawn)
            continue;
        const int top = span.top, bottom = span.bottom;
        const double ft = span.ft, fb = span.fb;
        // The order matters, as each blend lies over the one before. With ft = 0.7 the row above
        // the top gets 70 % fill and then 30 % outline, and the next row up 70 % outline, which
        // makes an outline one row thick at a fractional height. The lower end mirrors this.
        area.Blend(c, top - 1, tableColour(top), static_cast<float>(ft));
        area.Blend(c, bottom + 1, tableColour(bottom), static_cast<float>(fb));
        area.Blend(c, top - 1, upperOutline, static_cast<float>(1.0 - ft));
        area.Blend(c, top - 2, upperOutline, static_cast<float>(ft));
        area.Blend(c, bottom + 1, lowerOutline, static_cast<float>(1.0 - fb));
        area.Blend(c, bottom + 2, lowerOutline, static_cast<float>(fb));
        if (!span.joined)
            continue;
        // The outline follows the step from the previous column's span.
        const EnvelopeSpan& previous = envelopeSpans[static_cast<size_t>(c - 1 - left)];
        // Where the top drops, the exposed side belongs to the previous span and this column is
        // written beside it; where it rises, the previous column is written. From prevTop 10 to
        // top 15, rows 10 to 13 of this column are outlined; row 14 already has its blend.
        const int prevTop = previous.top, prevBottom = previous.bottom;
        if (top > prevTop) {
            for (int y = prevTop; y <= top - 2; ++y)
                area.Put(c, y, lowerOutline);
            area.Blend(c, prevTop - 1, lowerOutline, static_cast<float>(previous.ft));
        } else if (top < prevTop) {
            for (int y = top; y <= prevTop - 2; ++y)
                area.Put(c - 1, y, upperOutline);
            area.Blend(c - 1, top - 1, upperOutline, static_cast<float>(ft));
        }
        // The same for the lower edge. The columns must run from left to right, since a step may
        // write into column c - 1 over that column's finished ends.
        if (bottom < prevBottom) {
            for (int y = bottom + 2; y <= prevBottom; ++y)
                area.Put(c, y, lowerOutline);
            area.Blend(c, prevBottom + 1, lowerOutline, static_cast<float>(previous.fb));
        } else if (bottom > prevBottom) {
            for (int y = prevBottom + 2; y <= bottom; ++y)
                area.Put(c - 1, y, upperOutline);
            area.Blend(c - 1, bottom + 1, upperOutline, static_cast<float>(fb));
        }
    }
}

void WaveformCalculator::DrawCurve(DIBits& image, int lane, value_range<int> rows, int left, int right,
                                   const LaneLook& look) const
{
    const auto& points = curve[static_cast<size_t>(lane)];
    const int laneHeight = rows.last - rows.first + 1;
    AGGRenderer renderer(image, Rect {left, right, rows.first, rows.last}, true);
    // Source-over onto a translucent destination: the background may be transparent.
    renderer.SetCompositionMode(26);
    std::vector<float> xs(points.size()), ys(points.size());
    // Points far off the scale are held within four lane heights of the lane. They stay well
    // outside, so the line still leaves the lane there, while the coordinates remain bounded.
    const double yLow = -4.0 * laneHeight, yHigh = laneHeight - 1 + 4.0 * laneHeight;
    for (size_t i = 0; i < points.size(); ++i) {
        const ScaleValue<double> row = ValueToRow(lane, points[i].second, false);
        // The renderer's coordinates start at the corner of its rectangle, so rows.first and left
        // are taken off, and 0.5 moves a point to its pixel's centre.
        const double y = std::isfinite(row.value) ? row.value - rows.first + 0.5 : 0.0;
        xs[i] = points[i].first + 0.5f - static_cast<float>(left);
        ys[i] = static_cast<float>(std::clamp(y, yLow, yHigh));
    }
    if (look.filledCurve) {
        // Down to the lane's last row and back along it, under the stroke.
        const float bottom = static_cast<float>(rows.last - rows.first) + 0.5f;
        // The closing corners are appended after the curve points. The stroke below counts
        // points.size() and not xs.size(), so the sides and bottom of the shape are filled but not
        // outlined.
        xs.push_back(static_cast<float>(image.Width() - 1 - left) + 0.5f);
        ys.push_back(bottom);
        xs.push_back(0.5f - static_cast<float>(left));
        ys.push_back(bottom);
        // Half the envelope's alpha: 255 gives 127.5, cut to 127.
        const auto fillAlpha = static_cast<uint32_t>(std::trunc(envelopeAlpha * 0.5f)) << 24;
        renderer.FillPolygonGradient(xs.data(), ys.data(), static_cast<int>(xs.size()),
                                     (settings.peakAboveColour & 0x00FFFFFFu) | fillAlpha,
                                     (settings.peakBelowColour & 0x00FFFFFFu) | fillAlpha, true);
        const uint32_t stroke = (settings.curveColour & 0x00FFFFFFu) | static_cast<uint32_t>(settings.alphaOverride)
                                                                           << 24;
        renderer.StrokePolyline(xs.data(), ys.data(), static_cast<int>(points.size()), 1.1f, stroke, 0.7f);
    } else {
        renderer.StrokePolyline(xs.data(), ys.data(), static_cast<int>(points.size()), 1.1f, settings.curveColour,
                                0.7f);
    }
}

void WaveformCalculator::DrawSamplePoints(DIBits& image, int lane, value_range<int> rows, int left, int right) const
{
    const LaneArea area {image, rows.first, rows.last, left, right};
    // Points up to ten rows outside the lane are kept, because a marker reaches as far as 4 rows
    // from its centre and may still show in part; LaneArea cuts off the rest.
    const double edgeA = RowToValue(lane, rows.last + 10, true);
    const double edgeB = RowToValue(lane, rows.first - 10, true);
    const double lowest = std::min(edgeA, edgeB), highest = std::max(edgeA, edgeB);
    const int s = markerSize;
    for (const auto& [column, value] : samplePoints[static_cast<size_t>(lane)]) {
        if (!(value >= lowest && value <= highest))
            continue;
        const ScaleValue<double> row = ValueToRow(lane, value, false);
        if (!std::isfinite(row.value))
            continue;
        // Limited before the cast, since converting a double beyond the int range is undefined.
        const int y = static_cast<int>(std::clamp(std::round(row.value), rows.first - 64.0, rows.last + 64.0));
        if (s == 0) {
            area.Put(column, y, settings.pointColour);
            continue;
        }
        // A square marker: lit on its top and left edges, shaded on the others.
        for (int dy = -s; dy <= s; ++dy)
            for (int dx = -s; dx <= s; ++dx) {
                // With s = 1 the top left, top middle and middle left pixels take the point
                // colour, the top right and bottom left ones a light grey, the other three edge
                // pixels a dark shade, and the centre a translucent light one.
                const int x = column + dx, yy = y + dy;
                if ((dy == -s && dx < s) || (dx == -s && dy < s))
                    area.Put(x, yy, settings.pointColour);
                else if ((dy == s && dx > -s) || (dx == s && dy > -s))
                    area.Over(x, yy, 0xBF404040u);
                else if ((dx == s && dy == -s) || (dx == -s && dy == s))
                    area.Put(x, yy, 0xFFC0C0C0u);
                else
                    area.Over(x, yy, 0x9FE0E0E0u);
            }
    }
}

// Paints each lane from back to front: background, zero line, envelope or curve, then markers. The
// looks of the different calculators share this path, and LaneLook carries what differs between
// them.
int WaveformCalculator::DrawLanes(const std::shared_ptr<DIBits>& picture, const LaneLook& look)
{
    const int lanes = std::max(LaneCount(), 0);
    // Prepare must have run for the same number of lanes, as the stores are indexed by lane below.
    if (!picture || picture->Width() <= 0 || columnEnvelope.size() != static_cast<size_t>(lanes))
        return kFailed;
    DIBits& image = *picture;
    const int width = image.Width();
    const LaneColours colours = MakeLaneColours(look);
    int left = 0, right = width - 1;
    if (!RedrawColumns(width, left, right))
        return kFinished;

    for (int lane = 0; lane < lanes; ++lane) {
        // Rows past the picture's end are refused, because the fills below write to the storage
        // without a further test.
        const value_range<int> rows = GetLaneRows(lane);
        if (rows.IsEmpty() || rows.last >= image.Height())
            return kFailed;
        // The background and the zero line under everything else.
        for (int y = rows.first; y <= rows.last; ++y)
            std::fill(&image.At(left, y), &image.At(left, y) + (right - left + 1), settings.backgroundColour);
        const ScaleValue<int> zero = ValueToRowInt(lane, 0.0f, true);
        if (zero.valid && zero.value >= rows.first && zero.value <= rows.last)
            std::fill(&image.At(left, zero.value), &image.At(left, zero.value) + (right - left + 1),
                      settings.zeroLineColour);
        // The envelope where the view shows more samples than columns, else the curve through them.
        const size_t curvePoints = curve[static_cast<size_t>(lane)].size();
        // The width test skips a store that Prepare left empty or filled for another width. In
        // curve mode Prepare fills both stores, and the curve takes precedence.
        if (columnEnvelope[static_cast<size_t>(lane)].size() == static_cast<size_t>(width) && curvePoints < 2)
            DrawEnvelope(image, lane, rows, left, right, colours);
        if (curvePoints >= 2)
            DrawCurve(image, lane, rows, left, right, look);
        DrawSamplePoints(image, lane, rows, left, right);
    }
    return kFinished;
}

// Moves the pixels that stay visible after a scroll and returns the samples that still have to be
// drawn. Where the old picture cannot be shifted exactly, it is left alone and the whole new range
// is returned.
WaveformCalculator::SampleRange WaveformCalculator::ScrollDrawRange(const SampleRange& oldVisible,
                                                                    const SampleRange& newVisible,
                                                                    const std::shared_ptr<DIBits>& picture)
{
    const SampleRange overlap = RangeIntersection(oldVisible, newVisible);
    if (!picture || picture->Width() <= 0 || oldVisible.IsEmpty() || newVisible.IsEmpty() || overlap.IsEmpty() ||
        oldVisible.last - oldVisible.first != newVisible.last - newVisible.first)
        return newVisible;
    const int width = picture->Width();
    const double size = static_cast<double>(newVisible.last - newVisible.first + 1);
    // Positive when the view moves to earlier samples and the picture has to go right. From
    // samples 1000 to 1999 to samples 900 to 1899 on 100 columns there are 10 samples a column, so
    // shift is 100 / 10 = 10.
    const double shift = (static_cast<double>(oldVisible.first) - static_cast<double>(newVisible.first)) /
                         (size / width);
    // Pixels move by whole columns only, so a fraction above 0.0001 asks for a full redraw. So
    // does a shift of the full width or more, which leaves nothing to keep.
    const double whole = shift - std::floor(shift);
    if (whole * whole > 1e-8 || std::fabs(shift) >= width)
        return newVisible;
    const ScaleValue<int64_t> a = SampleToColumn(overlap.first, true);
    const ScaleValue<int64_t> b = SampleToColumn(overlap.last, true);
    if (!a.valid || !b.valid)
        return newVisible;
    const int columns = static_cast<int>(std::lround(std::fabs(shift)));
    const int height = picture->Height();
    if (a.value == 0) {
        // Source and target overlap within a row, which memmove allows and memcpy does not. The
        // columns uncovered at the right keep old pixels until the returned samples are drawn.
        if (shift < 0)
            for (int y = 0; y < height; ++y)
                std::memmove(&picture->At(0, y), &picture->At(columns, y), sizeof(uint32_t) * (width - columns));
        return {overlap.last, newVisible.last};
    }
    if (b.value == width - 1) {
        // With a shift of 10 on 100 columns, columns 0 to 89 move to 10 to 99. The returned range
        // ends with the first sample of the overlap, so the seam between old and new pixels is
        // drawn again.
        if (shift > 0)
            for (int y = 0; y < height; ++y)
                std::memmove(&picture->At(columns, y), &picture->At(0, y), sizeof(uint32_t) * (width - columns));
        return {newVisible.first, overlap.first};
    }
    return newVisible;
}

} // namespace UI
