// The column loop of the spectrogram calculator: frames read hop by hop,
// analysed, quantised into the column cache and drawn as they become ready.
#include "vesk/display/SpectrogramCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace UI {

namespace {

// Hertz pairs, one per border between neighbouring resolutions: up to the first value the lower
// band stands alone, between the two it fades, and from the second on the next band takes over.
// See BlendBands.
constexpr double kCrossovers[3][2] = {{400.0, 800.0}, {1600.0, 3200.0}, {6400.0, 12800.0}};

// Ten times the log, so x counts as a power. Zero gives minus infinity.
double Db(double x)
{
    return 10.0 * std::log10(x);
}

} // namespace

// Counts the columns between reading a frame and having its column final. Both delays add up: the
// sparse weights wait for columns that reassignment itself hands out late.
int SpectrogramCalculator::Latency() const
{
    const int delay = applied.reassign ? int(reassignments[IsMulti() ? 0 : 2].GetDelay()) : 0;
    // The sparse weights of a column need the columns after it.
    return IsSparse() ? sparseLatency + delay : delay;
}

// values is a rough amount of work, such as FFT points or bins; 65536 itself already counts as
// worth it.
bool SpectrogramCalculator::WorthSharing(int64_t values) const
{
    // Below this a hand-over to the queue's threads costs more than the work.
    return taskQueue->IsParallel() && values >= 65536;
}

int SpectrogramCalculator::BlockColumns() const
{
    // Some 4 MB of samples and 1 MB of indices per channel at most.
    constexpr int64_t kSamples = 1 << 19, kIndices = 1 << 20;
    // Solves (count - 1) * hop + analysisLength <= kSamples for count. With a length of 65536 and
    // a hop of 16384 this is 458752 / 16384 + 1 = 29 columns, whose span is exactly 524288
    // samples. A frame longer than kSamples gives a value below 1, which the clamp lifts to one
    // column.
    const int64_t bySamples = (kSamples - analysisLength) / hop + 1;
    return int(std::clamp<int64_t>(std::min(bySamples, kIndices / binCount), 1, 64));
}

// Reads the samples of all the block's columns at once, then lets the queue's threads window,
// transform and quantise them into b.indices. The result tells whether the read succeeded, not
// whether the analysis was completed: a stop shows as zeros in b.done.
bool SpectrogramCalculator::AnalyseBlock(ColumnBlock& b, double scale, double offset)
{
    const auto source = GetSource();
    const int channels = int(source->GetNumChannels());
    const int64_t L = int64_t(source->GetLength());
    const int N0 = analysisLength;
    // Column M's frame is the samples from M hop - N0 / 2 on, zero outside the source.
    const int64_t low = b.first * hop - N0 / 2;
    // Neighbouring frames overlap, so each further column adds one hop: 3 columns of 4096 samples
    // at a hop of 1024 span 2 * 1024 + 4096 = 6144.
    const int64_t span = int64_t(b.count - 1) * hop + N0;
    b.samples.resize(size_t(channels));
    std::vector<double*> pointers(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        // The zeros stay wherever the span lies outside the source. The read pointer skips those
        // before its start: with low at -2048 reading begins at element 2048.
        b.samples[size_t(c)].assign(size_t(span), 0.0);
        pointers[size_t(c)] = b.samples[size_t(c)].data() + (std::max<int64_t>(low, 0) - low);
    }
    bool read = true;
    // Clips the span to the source. When nothing is left there is no read, and that counts as
    // success.
    const int64_t from = std::max<int64_t>(low, 0), to = std::min<int64_t>(low + span, L);
    if (to > from) {
        source->SetPosition(uint64_t(from));
        read = source->Read(uint32_t(to - from), pointers.data());
    }
    const size_t bins = size_t(binCount);
    // Laid out by column, then channel, then bin; StoreBlockColumn reads it by the same formula.
    b.indices.resize(size_t(b.count) * size_t(channels) * bins);
    // Cleared before the work starts, so that a column skipped by a stop can be told from a
    // finished one.
    b.done.assign(size_t(b.count), 0);
    // Each piece has its own FFTs: fewer of the large ones.
    const int pieces = std::clamp((1 << 19) / std::max(fftSize, 1), 1, 8);
    // Rounded up, so that no more than `pieces` chunks arise: 10 columns in 8 pieces give 2 a
    // chunk and 5 chunks.
    const int per = (b.count + pieces - 1) / pieces;
    const size_t sets = size_t(pieces) * size_t(channels);
    // The FFTs are kept from block to block and rebuilt when their number or size changes. They
    // are ordered by piece, then channel.
    if (blockFfts.size() != sets || (sets > 0 && blockFfts[0]->GetSize() != fftSize)) {
        blockFfts.clear();
        for (size_t k = 0; k < sets; ++k)
            blockFfts.push_back(std::make_unique<DSP::FFTImpl<double>>(0, fftSize));
    }
    // in (fftSize), out (fftSize + 2) and logs (bins) for each piece.
    b.scratch.resize(size_t(pieces));
    for (auto& s : b.scratch)
        s.resize(size_t(2 * fftSize + 2) + bins);
    // The window AnalyseRegular uses too, so a column gets the same indices whichever way it is
    // analysed.
    const std::vector<double>& window = windows[2];
    taskQueue->RunChunked(b.count, per, [&](int first, int count) {
        // The chunk's start gives its piece number, and with it scratch and FFTs of its own. This
        // relies on chunks beginning at multiples of `per`; otherwise two threads could work in
        // the same buffers.
        const int piece = first / per;
        double* in = b.scratch[size_t(piece)].data();
        double* out = in + fftSize;
        double* logs = out + fftSize + 2;
        for (int k = first; k < first + count; ++k) {
            if (IsStopRequested())
                return;
            const int64_t column = b.first + k;
            for (int c = 0; c < channels; ++c) {
                // The buffer begins with the frame of the block's first column, so column k's
                // frame begins k hops in.
                const double* samples = b.samples[size_t(c)].data() + size_t(k) * size_t(hop);
                for (int i = 0; i < N0; ++i)
                    in[i] = samples[i] * window[size_t(i)];
                // The frame may be shorter than the FFT. The rest has to be cleared for each
                // transform, as the buffer is reused.
                std::fill(in + N0, in + fftSize, 0.0);
                blockFfts[size_t(piece) * size_t(channels) + size_t(c)]->Forward(in, out);
                // May run on several of the queue's threads at once, with columns out of order, so
                // the position is passed along.
                OnSpectrum(out, 2 * binCount, column * hop);
                QuantiseSpectrum(out, binCount, scale, offset, logs,
                                 b.indices.data() + (size_t(k) * size_t(channels) + size_t(c)) * bins);
            }
            // Set once all channels of the column are in, since the loop takes a nonzero value to
            // mean the whole column can be stored.
            b.done[size_t(k)] = 1;
        }
    });
    return read;
}

// Runs the task for each channel, in parallel where that pays. In single lane the channels must go
// in order: channel 0 overwrites the shared cells and the later ones take the maximum with them.
void SpectrogramCalculator::RunChannels(int count, const std::function<void(int)>& task)
{
    // Several resolutions mean four transforms a channel, hence the factor 4.
    if (!IsSingleLane() && count > 1 && WorthSharing(int64_t(fftSize) * (IsMulti() ? 4 : 1))) {
        taskQueue->RunAll(count, task);
        return;
    }
    for (int c = 0; c < count; ++c)
        task(c);
}

// cacheColumn counts from ringFirst, not from the source's start, and is not checked here; callers
// test it through ColumnTarget::writes. In single lane the channels share the first channel's
// cache.
uint8_t* SpectrogramCalculator::CacheCell(int channel, int64_t cacheColumn) const
{
    const int owner = IsSingleLane() ? 0 : channel;
    return const_cast<uint8_t*>(cache[size_t(owner)].data()) + size_t(cacheColumn) * size_t(binCount);
}

// Channel 0 must come first, as its plain write is what clears the cell's former content.
void SpectrogramCalculator::Store(int channel, uint8_t* cell, uint8_t index) const
{
    // Single lane: every channel after the first keeps the larger index.
    *cell = IsSingleLane() && channel > 0 ? std::max(*cell, index) : index;
}

void SpectrogramCalculator::QuantiseColumn(int channel, const float* powers, double normalisationDb,
                                           int64_t cacheColumn)
{
    uint8_t* cells = CacheCell(channel, cacheColumn);
    const double s = 254.0 / (double(dbHigh) - dbLow);
    // 10 / ln 10 turns a natural logarithm into decibels and s turns decibels into index steps, so
    // dbLow lands on 0 and dbHigh on 254. With a range of 127 dB, s is 2 and a level 100 dB above
    // dbLow becomes index 200.
    const double scale = s * (10.0 / std::numbers::ln10), offset = s * (normalisationDb - dbLow);
    for (int j = 0; j < binCount; ++j)
        Store(channel, cells + j, QuantiseScaled(powers[j], scale, offset));
}

// Builds one cache column from four resolutions: each has a band of its own, and between the two
// frequencies of a crossover the indices fade linearly into the next resolution's.
void SpectrogramCalculator::BlendBands(int channel, const std::array<const float*, 4>& rows, int64_t cacheColumn)
{
    const double rate = GetSource()->GetSampleRate();
    // Nearest bin of a frequency, held inside the spectrum. At 48000 Hz and an FFT of 8192, 400 Hz
    // is 68.27, bin 68, and 800 Hz is 136.53, bin 137. Crossovers above the spectrum collapse onto
    // the last bin.
    auto bin = [&](double f) { return std::min(int(std::rint(fftSize * f / rate)), binCount - 1); };
    uint8_t* cells = CacheCell(channel, cacheColumn);
    // Unrounded index of resolution r's power at bin j.
    auto level = [&](int r, int j) {
        const double s = 254.0 / (double(dbHigh) - dbLow);
        const double p = rows[size_t(r)][j];
        // Powers next to zero skip the logarithm and get a value so low that the clamp makes it
        // index 0.
        const double ln = std::fabs(p) < 1e-36 ? -1e35 : double(std::log(float(p)));
        // The rows already carry one factor 2 / n from AnalyseResolutions; the second is added
        // here in decibels, with n the resolution's own frame length.
        const double index = s * (10.0 / std::numbers::ln10) * ln + s * (Db(2.0 / (analysisLength >> r)) - dbLow);
        // The NaN test has to come first, because clamp would pass a NaN on and rounding it has no
        // defined result.
        return std::isnan(index) ? 254.0 : std::clamp(index, 0.0, 254.0);
    };
    // The four bands write separate bins, which is what lets them run at the same time.
    auto band = [&](int r) {
        // Band r writes from its start up to the start of the band above, which
        // owns the crossover's upper bin.
        const int start = r == 0 ? 0 : bin(kCrossovers[r - 1][1]);
        const int end = r == 3 ? binCount : bin(kCrossovers[r][1]);
        const int own = r == 3 ? binCount - 1 : bin(kCrossovers[r][0]);
        // The second test matters when both crossover bins were clamped to the same last bin: that
        // bin then belongs to the band above and must not be written twice.
        for (int j = start; j <= own && j < end; ++j)
            Store(channel, cells + j, uint8_t(std::lround(level(r, j))));
        if (r == 3)
            return;
        // d is 0 when the crossover has collapsed, but then the loop below has no turns and
        // nothing is divided by it.
        const int d = end - own;
        // With own = 68 and end = 137, d is 69 and bins 69 to 136 are blended. The upper
        // resolution's share rises from 0.5 / 69 to 67.5 / 69, half a step short of either end.
        for (int k = 1; own + k < end; ++k) {
            const int j = own + k;
            const double a = level(r, j), b = level(r + 1, j);
            Store(channel, cells + j, uint8_t(std::lround(a + (k - 0.5) / d * (b - a))));
        }
    };
    if (WorthSharing(binCount)) {
        taskQueue->RunAll(4, band);
        return;
    }
    for (int r = 0; r < 4; ++r)
        band(r);
}

// Allocates and zeroes the buffers per channel. Rows hold sparseLatency + 1 columns of four
// resolutions; sums hold, per resolution, sparseSpan slots of an L1 and L2 pair for each band;
// totals are the running sums over those slots.
void SpectrogramCalculator::SizeSparse(int channels)
{
    const size_t bands = transience->GetBandCount();
    const size_t bins = size_t(binCount);
    auto size = [&](auto& buffers, size_t values) {
        buffers.assign(size_t(channels), {});
        for (auto& b : buffers)
            b.assign(values, 0);
    };
    size(sparseRows, size_t(sparseLatency + 1) * 4 * bins);
    size(sparseSums, size_t(sparseSpan) * 4 * bands * 2);
    size(sparseTotals, 4 * bands * 2);
    size(sparseBandWeights, 4 * bands);
    size(sparseBinWeights, 4 * bins);
    sparseColumn = 0;
}

// Forgets the former run, so that columns before the new first one count as silence. The two
// weight buffers can stay, as SparseBands rewrites them before SparseIndices reads them.
void SpectrogramCalculator::ResetSparse()
{
    for (auto* buffers : {&sparseSums, &sparseTotals})
        for (auto& b : *buffers)
            std::fill(b.begin(), b.end(), 0.0);
    for (auto& b : sparseRows)
        std::fill(b.begin(), b.end(), 0.0f);
    sparseColumn = 0;
}

// Measures, band by band, how concentrated the energy of each resolution is over the last
// sparseSpan columns and turns that into weights. It has to see each column in order, even those
// with weigh false, or the running totals would miss entries. rows must hold the four resolutions
// one after another.
void SpectrogramCalculator::SparseBands(int channel, const float* rows, bool weigh)
{
    const int bands = int(transience->GetBandCount());
    const size_t bins = size_t(binCount);
    const int64_t depth = sparseLatency + 1;
    std::memcpy(sparseRows[size_t(channel)].data() + size_t(sparseColumn % depth) * 4 * bins, rows,
                4 * bins * sizeof(float));
    double* sums = sparseSums[size_t(channel)].data();
    double* totals = sparseTotals[size_t(channel)].data();
    float* weights = sparseBandWeights[size_t(channel)].data();
    // Both slots follow from sparseColumn. The one after the current slot is the oldest, and it is
    // the one the next column will overwrite.
    const int slot = int(sparseColumn % sparseSpan), oldest = (slot + 1) % sparseSpan;
    const auto& ranges = transience->GetBandBinRanges();
    for (int u = 0; u < bands; ++u) {
        const unsigned first = ranges[size_t(u)].first, last = ranges[size_t(u)].second;
        // A band without bins has nothing to measure; resolution 0 gets its full weight, so the
        // weights still sum to 1.
        if (first >= last) {
            for (int r = 0; r < 4; ++r)
                weights[r * bands + u] = r == 0 ? 1.0f : 0.0f;
            continue;
        }
        double m[4];
        for (int r = 0; r < 4; ++r) {
            const float* row = rows + size_t(r) * bins;
            double l1 = 0.0, l2 = 0.0;
            for (unsigned j = first; j < last; ++j)
                if (row[j] > 0.0f) {
                    // Square roots of the powers are magnitudes, so l1 sums magnitudes and l2
                    // their squares.
                    l1 += std::sqrt(double(row[j]));
                    l2 += row[j];
                }
            // A non-finite frame stays out of its neighbours' measures.
            if (!std::isfinite(l1) || !std::isfinite(l2))
                l1 = l2 = 0.0;
            double* total = totals + (r * bands + u) * 2;
            double* entry = sums + ((size_t(r) * size_t(sparseSpan) + size_t(slot)) * size_t(bands) + size_t(u)) * 2;
            const double* old = sums +
                                ((size_t(r) * size_t(sparseSpan) + size_t(oldest)) * size_t(bands) + size_t(u)) * 2;
            // The new column goes in before measuring and the oldest comes out afterwards, so the
            // measure spans sparseSpan columns and the totals are ready for the next call without
            // summing all slots again.
            total[0] += l1;
            total[1] += l2;
            // Adding and subtracting can leave a total slightly below zero by rounding, and its
            // square root would be NaN.
            const double L1 = std::max(total[0], 0.0), L2 = std::max(total[1], 0.0);
            // Small when the energy sits in few cells: a single one gives 1, four equal ones give
            // 4a / 2a = 2, and the fourth power widens that to 1 against 16. The tiny addend
            // avoids 0 / 0 in silence.
            const double ratio = L1 / (std::sqrt(L2) + 1e-15);
            // The last factor tilts the choice by band. At u = 20 resolution 0 is multiplied by
            // 1.2 and resolution 3 by 0.9; at u = 4 resolution 0 gets 0.8. Resolution 2 and band
            // 12 are left as they are. The smaller measure wins.
            m[r] = ratio * ratio * ratio * ratio * L2 * (1.0 + (2 - r) * 0.05 * (u - 12) * 0.25);
            total[0] -= old[0];
            total[1] -= old[1];
            entry[0] = l1;
            entry[1] = l2;
        }
        if (!weigh)
            continue;
        // In silence all four measures are 0 and dividing by the largest would give NaN. Left at 0
        // they lead to four equal weights of 1 / 4.
        if (m[0] != 0.0) {
            const double top = std::max({m[0], m[1], m[2], m[3]});
            for (double& v : m)
                v /= top;
        }
        // The sparsest resolution takes nearly all of the band.
        double w[4], sum = 0.0;
        // The inverse eighth power makes the choice sharp: measures of 1, 1, 1 and 0.5 give
        // weights near 1, 1, 1 and 256, so the last takes about 99 percent. The addend bounds the
        // result when a measure is 0.
        for (int r = 0; r < 4; ++r) {
            const double x2 = m[r] * m[r], x4 = x2 * x2;
            w[r] = 1.0 / (x4 * x4 + 1e-12);
            sum += w[r];
        }
        for (int r = 0; r < 4; ++r)
            weights[r * bands + u] = float(w[r] / sum);
    }
    if (!weigh)
        return;
    float* spread = sparseBinWeights[size_t(channel)].data();
    // Both sides are laid out resolution by resolution, the input in bands and the output in bins.
    const float* in[4] = {weights, weights + bands, weights + 2 * bands, weights + 3 * bands};
    float* out[4] = {spread, spread + bins, spread + 2 * bins, spread + 3 * bins};
    transience->ApplyBandWeights(in, out, 4);
}

// Writes the column sparseLatency back as a weighted mean of the four resolutions' indices. It
// must follow SparseBands with weigh set, and come before sparseColumn advances, since both find
// their slots from that counter.
void SpectrogramCalculator::SparseIndices(int channel, int64_t cacheColumn)
{
    const size_t bins = size_t(binCount);
    // The column sparseLatency back, whose weights were just worked out.
    const float* rows = sparseRows[size_t(channel)].data() +
                        size_t((sparseColumn + 1) % (sparseLatency + 1)) * 4 * bins;
    const float* spread = sparseBinWeights[size_t(channel)].data();
    uint8_t* cells = CacheCell(channel, cacheColumn);
    const double s = 254.0 / (double(dbHigh) - dbLow);
    const double scale = s * (10.0 / std::numbers::ln10);
    double offsets[4];
    // A single factor 2 / n per resolution, as in BlendBands, because the rows already contain the
    // other.
    for (int r = 0; r < 4; ++r)
        offsets[r] = s * (Db(2.0 / (analysisLength >> r)) - dbLow);
    auto run = [&](int first, int count) {
        for (int j = first; j < first + count; ++j) {
            double w[4], sum = 0.0;
            for (int r = 0; r < 4; ++r) {
                // Negative weights are cut to 0 and the rest divided by their sum below, so the
                // mean does not depend on the spread weights adding up to 1. If none is left, each
                // resolution counts a quarter.
                w[r] = std::max(double(spread[size_t(r) * bins + size_t(j)]), 0.0);
                sum += w[r];
            }
            double index = 0.0;
            for (int r = 0; r < 4; ++r) {
                const double p = rows[size_t(r) * bins + size_t(j)];
                // Zero power adds nothing, which pulls the mean towards index 0 but leaves the
                // other resolutions' share standing.
                if (p <= 0.0)
                    continue;
                const double ln = std::fabs(p) < 1e-36 ? -1e35 : double(std::log(float(p)));
                index += (sum > 0.0 ? w[r] / sum : 0.25) * (scale * ln + offsets[r]);
            }
            // Rounds by adding one half after the clamp, so the largest value is 254.5, cut to
            // 254. NaN is caught first, as it cannot be converted.
            Store(channel, cells + j, std::isnan(index) ? 254 : uint8_t(std::clamp(index, 0.0, 254.0) + 0.5));
        }
    };
    if (WorthSharing(binCount))
        taskQueue->RunChunked(binCount, (binCount + 3) / 4, run);
    else
        run(0, binCount);
}

// Shifts the ring when the column falls outside it and does nothing otherwise; its length stays
// the same. With a ring of 0 to 999 and a margin of 100, column 1000 gives 900 to 1899, and the
// last 100 columns move to the front.
void SpectrogramCalculator::MoveRing(int64_t column, int64_t margin)
{
    const int64_t length = ringLast - ringFirst + 1;
    if (column > ringLast) {
        const int64_t first = std::max<int64_t>(column - margin, 0);
        const int64_t shift = first - ringFirst;
        // What the new ring still covers moves to its new place.
        if (shift > 0 && shift < length)
            for (auto& channel : cache)
                std::memmove(channel.data(), channel.data() + size_t(shift) * size_t(binCount),
                             size_t(length - shift) * size_t(binCount));
        ringFirst = first;
        ringLast = first + length - 1;
        // An empty range, first above last. GrowValidColumns builds it up again from the columns
        // of this run.
        validColumns = {1, 0};
    } else if (column < ringFirst) {
        // Going back moves no cells; the columns are written anew as the loop reaches them.
        ringFirst = std::max<int64_t>(column - margin, 0);
        ringLast = ringFirst + length - 1;
        validColumns = {1, 0};
    }
}

// One run of the column loop: the columns it analyses, how, and the working buffers it keeps from
// column to column.
struct SpectrogramCalculator::ColumnRun {
    std::shared_ptr<AudioDisplaySource> source;
    int channels = 0;
    int64_t sourceLength = 0; // samples
    int frameLength = 0;      // the analysis frame, samples
    int64_t firstWanted = 0;  // the first column the range asks for
    int64_t latency = 0;      // columns from a frame read to its column written
    // A column counts as valid this many columns after its own turn; see GrowValidColumns.
    int64_t lag = 0;          // the latency and the columns a frame reaches back
    // One past the last column the range asks for, at most the source's column count.
    int64_t lastNeeded = 0;
    int64_t first = 0; // the first column analysed
    int64_t end = 0;   // one past the last
    bool multi = false;
    bool sparse = false;
    bool reassign = false;
    bool regular = false; // one resolution, no reassignment
    // Regular columns worth the hand-over are analysed a block ahead, on the queue's threads;
    // the loop stores and draws them in order.
    bool blocked = false;
    int64_t sparseDelay = 0; // how far back the sparse rows' columns are
    int width = 0;
    int64_t margin = 0; // of the ring around the column

    // The sliding window of samples per channel, moved on by ReadFrame. Unused when blocked.
    std::vector<std::vector<double>> frame;
    std::vector<double*> framePointers;
    std::vector<std::vector<double>> input;
    std::vector<std::vector<double>> spectrum;
    std::vector<std::vector<float>> powers; // four rows of binCount a channel
    std::vector<float*> rowPointers;
    std::vector<std::vector<double>> logs;
    // Holds a later channel's indices in single lane until they are merged into the shared cells.
    std::vector<std::vector<uint8_t>> quantised;
    std::vector<double*> readPointers;
    // A failed read does not end the loop; it turns the final result into kFailed.
    bool readFailed = false;
    // Counted by the reassigned and multi-resolution paths, which hold back output until it
    // exceeds the latency.
    int64_t produced = 0; // columns analysed
    ColumnBlock block;

    // The rows of a channel lie directly one after another, which SparseBands relies on when it
    // copies all four from row 0.
    float* PowerRow(int channel, int row, int bins)
    {
        return powers[size_t(channel)].data() + size_t(row) * size_t(bins);
    }
};

// Where one analysed column goes in the cache.
struct SpectrogramCalculator::ColumnTarget {
    // Relative to ringFirst; may be negative or past the ring when writes is false.
    int64_t cacheColumn;
    int64_t samplePosition;
    bool writes; // inside the ring, with channels to write
};

// Scale and offset from the logarithm of an unscaled spectrum's power to an index. Magnitudes are
// normalised by 2 / frameLength, so powers take its square, hence twice the decibels: for 4096
// samples about 2 * -33.1 = -66.2 dB.
std::pair<double, double> SpectrogramCalculator::IndexScale(int frameLength) const
{
    const double s = 254.0 / (double(dbHigh) - dbLow);
    return {s * (10.0 / std::numbers::ln10), s * (2.0 * Db(2.0 / frameLength) - dbLow)};
}

// Works out which columns to analyse, resets the state that carries over between columns, and
// allocates the buffers. It also sets the members nextPixel and lastPixel, which ColumnLoop draws
// by.
SpectrogramCalculator::ColumnRun SpectrogramCalculator::StartColumnRun(const SampleRange& range,
                                                                       const std::shared_ptr<DIBits>& picture)
{
    ColumnRun run;
    run.source = GetSource();
    run.channels = int(run.source->GetNumChannels());
    run.sourceLength = int64_t(run.source->GetLength());
    const int64_t totalColumns = TotalColumns();
    run.frameLength = analysisLength;
    run.firstWanted = int64_t(range.first) / hop;
    // With a frame of 4096 and a hop of 1024 the reach is 3. Without latency, samples 102400 to
    // 204800 want columns 100 to 200; analysis then runs from 97 up to, but not including, 201 + 3
    // = 204, if the source is that long.
    const int64_t reach = (run.frameLength - 1) / hop;
    run.latency = Latency();
    run.lag = run.latency + reach;
    run.lastNeeded = std::min<int64_t>(totalColumns, int64_t(range.last) / hop + 1);
    run.first = std::max<int64_t>(run.firstWanted - reach - run.latency, 0);
    // The latency added to the column total lets the last real columns come out of the delay after
    // the source has ended.
    run.end = std::min<int64_t>(totalColumns + run.latency, run.lastNeeded + run.lag);
    run.multi = IsMulti();
    run.sparse = IsSparse() && !sparseRows.empty();
    run.reassign = applied.reassign;
    // What remains is the reassignment's delay alone, the age of the rows before the sparse stage
    // adds its own.
    run.sparseDelay = run.latency - (run.sparse ? sparseLatency : 0);
    run.width = picture->Width();

    // One resolution uses entry 2; several use all four. Their history must not leak from a former
    // run.
    if (run.reassign)
        for (int k = run.multi ? 0 : 2; k < (run.multi ? 4 : 3); ++k)
            reassignments[size_t(k)].Reset();
    if (run.sparse)
        ResetSparse();

    // The pixels the range's columns reach, a frame's spread either side.
    SampleRange data, draw;
    GetRanges(&data, &draw);
    const double spread = data.IsEmpty() || data.first == data.last ? 1.0 : double(hop) * double(run.lag);
    const double x0 = ColumnToSamplePosition(0.0);
    const double per = ColumnToSamplePosition(1.0) - x0;
    auto pixelOf = [&](double position) { return per > 0.0 ? (position - x0) / per : 0.0; };
    const double firstPixel = std::trunc(pixelOf(std::max(double(range.first) - spread, 0.0) - 0.5));
    // A start outside the picture falls back to pixel 0 and an end outside it to the full width,
    // so doubt leads to more drawing, not less.
    nextPixel = firstPixel < 0.0 || firstPixel >= run.width ? 0 : int(firstPixel);
    const double endPixel = std::trunc(pixelOf(double(range.last) + spread + 0.5));
    lastPixel = endPixel < 0.0 || endPixel >= run.width ? run.width : int(endPixel);
    // Covers the latency, so that the column written behind the current one is still in the ring
    // after a move, plus one pixel's columns and the 64 between two draw points.
    run.margin = run.latency + int64_t(std::ceil(ColumnAtPixel(1.0) - ColumnAtPixel(0.0))) + 64;

    // Working buffers of the run.
    const size_t channels = size_t(run.channels);
    run.frame.assign(channels, std::vector<double>(static_cast<size_t>(run.frameLength)));
    run.framePointers.resize(channels);
    for (size_t c = 0; c < channels; ++c)
        run.framePointers[c] = run.frame[c].data();
    run.input.assign(channels, std::vector<double>(static_cast<size_t>(fftSize)));
    run.spectrum.assign(channels, std::vector<double>(static_cast<size_t>(fftSize) + 2));
    run.powers.assign(channels, std::vector<float>(static_cast<size_t>(4 * binCount)));
    run.rowPointers.resize(channels);
    run.regular = !run.multi && !run.reassign;
    run.logs.assign(run.regular ? channels : 0, std::vector<double>(size_t(binCount)));
    run.quantised.assign(run.regular ? channels : 0, std::vector<uint8_t>(size_t(binCount)));
    run.readPointers.resize(channels);
    // Judged by the work of a whole block, so small FFTs can also qualify when enough columns go
    // together.
    run.blocked = run.regular && run.channels > 0 && WorthSharing(int64_t(fftSize) * run.channels * BlockColumns());
    return run;
}

// Reads count samples into each channel's frame from element offset on. position must not be
// negative, and a count of 0 or less, as past the source's end, is skipped.
void SpectrogramCalculator::ReadSamples(ColumnRun& run, int64_t position, int offset, int64_t count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < run.channels; ++c)
        run.readPointers[size_t(c)] = run.frame[size_t(c)].data() + offset;
    run.source->SetPosition(uint64_t(position));
    if (!run.source->Read(uint32_t(count), run.readPointers.data()))
        run.readFailed = true;
}

// Must be called for consecutive columns from run.first on, since each frame after the first is
// the former one moved by a hop.
void SpectrogramCalculator::ReadFrame(ColumnRun& run, int64_t column)
{
    const int frameLength = run.frameLength;
    if (column == run.first) {
        // The first frame whole, zeros before the source's start.
        const int64_t start = std::max<int64_t>(column * hop - frameLength / 2, 0);
        // The part of the frame before the source: column 0 of a 4096 frame has 2048 zeros, column
        // 1 at a hop of 1024 has 1024. Once the frame starts inside the source this is 0.
        const int64_t zeros = frameLength / 2 + start - column * hop;
        for (auto& f : run.frame)
            std::fill(f.begin(), f.end(), 0.0);
        ReadSamples(run, start, int(zeros), std::min<int64_t>(run.sourceLength - start, frameLength - zeros));
        return;
    }
    // Then a hop at a time, zeros past the source's end.
    for (auto& f : run.frame) {
        // Needs a hop no longer than the frame. The regions overlap, hence memmove.
        std::memmove(f.data(), f.data() + hop, sizeof(double) * size_t(frameLength - hop));
        std::fill(f.end() - hop, f.end(), 0.0);
    }
    // The last hop of this column's frame, which ends at column * hop + frameLength / 2.
    const int64_t position = frameLength / 2 - hop + column * hop;
    if (position < run.sourceLength)
        ReadSamples(run, position, frameLength - hop, std::min<int64_t>(run.sourceLength - position, hop));
}

// Makes sure the column's block is analysed, and returns false when a stop left this column
// undone.
bool SpectrogramCalculator::AnalyseAhead(ColumnRun& run, int64_t column)
{
    ColumnBlock& block = run.block;
    // Block ends fall on multiples of 64 where the size allows: one started at column 65 reaches
    // 128 at most, and the picture is drawn there before the next is analysed.
    if (column >= block.first + block.count) {
        // A block ends at the next draw point.
        const int64_t last = std::min({run.end - 1, (column / 64 + 1) * 64, column + BlockColumns() - 1});
        block.first = column;
        block.count = int(last - column + 1);
        const auto [scale, offset] = IndexScale(run.frameLength);
        if (!AnalyseBlock(block, scale, offset))
            run.readFailed = true;
    }
    return block.done[size_t(column - block.first)] != 0;
}

// Must take the channels in order, for the same reason as Store.
void SpectrogramCalculator::StoreBlockColumn(ColumnRun& run, int64_t column, const ColumnTarget& to)
{
    if (!to.writes)
        return;
    for (int c = 0; c < run.channels; ++c) {
        const uint8_t* indices = run.block.indices.data() +
                                 (size_t(column - run.block.first) * size_t(run.channels) + size_t(c)) *
                                     size_t(binCount);
        uint8_t* cells = CacheCell(c, to.cacheColumn);
        // Single lane: the channels after the first keep the larger index.
        if (IsSingleLane() && c > 0)
            for (int j = 0; j < binCount; ++j)
                cells[j] = std::max(cells[j], indices[j]);
        else
            std::memcpy(cells, indices, size_t(binCount));
    }
}

// Windows, transforms and quantises the current frame on the loop's side. The spectrum is handed
// to OnSpectrum even when the column is not written.
void SpectrogramCalculator::AnalyseRegular(ColumnRun& run, const ColumnTarget& to)
{
    const int frameLength = run.frameLength;
    const auto [scale, offset] = IndexScale(frameLength);
    const std::vector<double>& window = windows[2];
    RunChannels(run.channels, [&](int c) {
        double* in = run.input[size_t(c)].data();
        const double* samples = run.frame[size_t(c)].data();
        const double* w = window.data();
        for (int i = 0; i < frameLength; ++i)
            in[i] = samples[i] * w[i];
        std::fill(in + frameLength, in + fftSize, 0.0);
        double* out = run.spectrum[size_t(c)].data();
        // Each channel has its own FFT and buffers, so RunChannels may run them at once.
        fftStates[size_t(c)]->Forward(in, out);
        OnSpectrum(out, 2 * binCount, to.samplePosition);
        if (!to.writes)
            return;
        uint8_t* cells = CacheCell(c, to.cacheColumn);
        // Single lane: the channels after the first keep the larger index.
        const bool merge = IsSingleLane() && c > 0;
        // Quantising straight into the cells would wipe what earlier channels left there, so
        // merging goes through a buffer; otherwise the copy is spared.
        uint8_t* indices = merge ? run.quantised[size_t(c)].data() : cells;
        QuantiseSpectrum(out, binCount, scale, offset, run.logs[size_t(c)].data(), indices);
        if (merge)
            for (int j = 0; j < binCount; ++j)
                cells[j] = std::max(cells[j], indices[j]);
    });
}

// Hands all channels' frames from sample offset on to one resolution's reassignment, which writes
// into that power row.
void SpectrogramCalculator::FeedReassignment(ColumnRun& run, int row, int offset)
{
    for (int c = 0; c < run.channels; ++c)
        run.rowPointers[size_t(c)] = run.PowerRow(c, row, binCount);
    reassignments[size_t(row)].ProcessColumn(run.framePointers.data(), run.rowPointers.data(), offset, 0);
}

void SpectrogramCalculator::AnalyseReassigned(ColumnRun& run, int64_t column, const ColumnTarget& to)
{
    const int frameLength = run.frameLength;
    // The first frame has to be fed whole: for 4096 samples and a hop of 1024, offsets 0, 1024 and
    // 2048 go in here and 3072 below. Later columns add just their last hop.
    if (column == run.first)
        for (int offset = 0; offset < frameLength - hop; offset += hop)
            FeedReassignment(run, 2, offset);
    FeedReassignment(run, 2, frameLength - hop);
    ++run.produced;
    // Until latency + 1 columns are in, the row does not yet belong to a column of this run.
    if (run.produced >= run.latency + 1 && to.writes)
        RunChannels(run.channels, [&](int c) {
            OnPowerColumn(run.PowerRow(c, 2, binCount), binCount, to.samplePosition);
            QuantiseColumn(c, run.PowerRow(c, 2, binCount), 2.0 * Db(2.0 / frameLength), to.cacheColumn);
        });
}

// Fills the four power rows of each channel, resolution r using the middle frameLength >> r
// samples. StoreResolutions must follow before the next column overwrites them.
void SpectrogramCalculator::AnalyseResolutions(ColumnRun& run, int64_t column)
{
    const int frameLength = run.frameLength;
    if (run.reassign) {
        for (int r = 0; r < 4; ++r) {
            // Start of the last hop of resolution r's centred frame. With 4096 samples and a hop
            // of 512 this is 3584 for r = 0 and 1792 for r = 3. The first column starts at the
            // remainder, 1792 % 512 = 256, so that whole hops end exactly there.
            const int edge = (frameLength / 2) / (1 << r) + frameLength / 2 - hop;
            if (column == run.first)
                for (int offset = edge % hop; offset < edge; offset += hop)
                    FeedReassignment(run, r, offset);
            FeedReassignment(run, r, edge);
            // Gives these rows the same single factor 2 / n as the plain branch below, since
            // BlendBands and the sparse stage add the other one for both.
            const float scale = float(2.0 / (frameLength >> r));
            for (int c = 0; c < run.channels; ++c) {
                float* row = run.PowerRow(c, r, binCount);
                for (int j = 0; j < binCount; ++j)
                    row[j] *= scale;
            }
        }
    } else {
        RunChannels(run.channels, [&](int c) {
            double* in = run.input[size_t(c)].data();
            double* out = run.spectrum[size_t(c)].data();
            for (int r = 0; r < 4; ++r) {
                const int n = frameLength >> r;
                // Every resolution is cut from the middle of the frame, so all four describe the
                // same moment: n = 1024 of 4096 begins at sample 1536.
                const int from = (frameLength - n) / 2;
                const int at = (fftSize - n) / 2;
                std::fill(in, in + fftSize, 0.0);
                for (int i = 0; i < n; ++i)
                    in[at + i] = run.frame[size_t(c)][size_t(from + i)] * windows[size_t(r)][size_t(i)];
                fftStates[size_t(c)]->Forward(in, out);
                float* row = run.PowerRow(c, r, binCount);
                const double scale = 2.0 / n;
                for (int j = 0; j < binCount; ++j)
                    row[j] = float((out[2 * j] * out[2 * j] + out[2 * j + 1] * out[2 * j + 1]) * scale);
            }
        });
    }
    ++run.produced;
}

// Turns the four rows into one cache column, by sparse weights or by fixed bands.
void SpectrogramCalculator::StoreResolutions(ColumnRun& run, int64_t column, const ColumnTarget& to)
{
    if (run.sparse) {
        // The rows are the column delay back; the cache gets the one sparseLatency further back
        // once its later columns are in.
        const int64_t delay = run.sparseDelay;
        if (run.produced >= delay + 1 && column - delay >= 0)
            for (int c = 0; c < run.channels; ++c)
                for (int r = 0; r < 4; ++r)
                    OnPowerColumn(run.PowerRow(c, r, binCount), binCount, (column - delay) * hop);
        // Weights are worked out when there is a column to write, yet SparseBands runs regardless
        // to keep its history complete.
        const bool weigh = run.produced >= run.latency + 1 && to.writes;
        RunChannels(run.channels, [&](int c) { SparseBands(c, run.PowerRow(c, 0, binCount), weigh); });
        if (weigh)
            for (int c = 0; c < run.channels; ++c)
                SparseIndices(c, to.cacheColumn);
        // Advanced after all channels are done, because they share this counter for their slots.
        ++sparseColumn;
    } else if (run.produced >= run.latency + 1 && to.writes) {
        for (int c = 0; c < run.channels; ++c) {
            for (int r = 0; r < 4; ++r)
                OnPowerColumn(run.PowerRow(c, r, binCount), binCount, to.samplePosition);
            BlendBands(c,
                       {run.PowerRow(c, 0, binCount), run.PowerRow(c, 1, binCount), run.PowerRow(c, 2, binCount),
                        run.PowerRow(c, 3, binCount)},
                       to.cacheColumn);
        }
    }
}

// Extends the range of columns known to be final. It waits the whole lag, longer than the latency,
// so with firstWanted 100 and a lag of 3, column 104 is the first to add anything: 100 to 101.
void SpectrogramCalculator::GrowValidColumns(const ColumnRun& run, int64_t column)
{
    if (column <= run.firstWanted + run.lag)
        return;
    const value_range<int64_t> grown {run.firstWanted, std::min(column - run.lag, run.lastNeeded - 1)};
    // A range that does not contain the new start is replaced, as a union across a gap would claim
    // columns that were not analysed.
    if (validColumns.IsEmpty() || run.firstWanted < validColumns.first || run.firstWanted > validColumns.last)
        validColumns = grown;
    else
        validColumns = RangeUnion(validColumns, grown);
    // Columns that have left the ring are no longer there to draw.
    validColumns = RangeIntersection(validColumns, {ringFirst, ringLast});
}

// Runs the columns in order: make room in the ring, analyse, store the column the latency back,
// then draw at intervals. Ends early with kStopped or the drawing's own status.
int SpectrogramCalculator::ColumnLoop(const SampleRange& range, const std::shared_ptr<DIBits>& picture)
{
    ColumnRun run = StartColumnRun(range, picture);
    for (int64_t column = run.first; column < run.end; ++column) {
        if (!ReportProgress(float(double(column - run.first) * 100.0 / double(run.end - run.first)), false))
            return kStopped;
        // What was drawn before this column's writes no longer counts as known.
        ++cacheGeneration;
        // Has to come before the target is placed, as it may change ringFirst.
        MoveRing(column, run.margin);

        if (run.blocked) {
            if (!AnalyseAhead(run, column))
                return kStopped;
        } else {
            ReadFrame(run, column);
        }

        const int64_t target = column - run.latency;
        const int64_t cacheColumn = target - ringFirst;
        const ColumnTarget to {cacheColumn, target * hop,
                               target >= 0 && cacheColumn >= 0 && cacheColumn <= ringLast - ringFirst &&
                                   run.channels > 0};
        if (run.blocked) {
            StoreBlockColumn(run, column, to);
        } else if (run.regular) {
            AnalyseRegular(run, to);
        } else if (!run.multi) {
            AnalyseReassigned(run, column, to);
        } else {
            AnalyseResolutions(run, column);
            StoreResolutions(run, column, to);
        }

        GrowValidColumns(run, column);
        renderedColumn = std::max<int64_t>(column - run.latency, 0);
        // Drawing at every 64th column keeps its cost low against the analysis. DrawColumns gets
        // nextPixel by address, so that each call can go on where the last one ended.
        if (renderedColumn % 64 == 0) {
            const int status = DrawColumns(picture, &nextPixel, lastPixel, renderedColumn);
            if (status != kFinished)
                return status;
        }
    }

    // If all pixels are drawn already, just the completion is reported; otherwise the rest is
    // drawn, with -1 in place of a column number.
    if (nextPixel > lastPixel || nextPixel >= run.width) {
        if (!ReportDrawn(100.0f, run.width))
            return kStopped;
    } else {
        const int status = DrawColumns(picture, &nextPixel, lastPixel, -1);
        if (status != kFinished)
            return status;
    }
    ReportProgress(100.0f, false);
    // A read error is reported after everything has been drawn, with zeros or whatever the read
    // left in the affected frames.
    return run.readFailed ? kFailed : kFinished;
}

} // namespace UI
