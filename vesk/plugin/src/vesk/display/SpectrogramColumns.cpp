// The column loop of the spectrogram calculator: frames read hop by hop,
// analysed, quantised into the column cache and drawn as they become ready.
#include "vesk/display/SpectrogramCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace UI {

namespace {

constexpr double kCrossovers[3][2] = {{400.0, 800.0}, {1600.0, 3200.0}, {6400.0, 12800.0}};

double Db(double x)
{
    return 10.0 * std::log10(x);
}

} // namespace

int SpectrogramCalculator::Latency() const
{
    const int delay = applied.reassign ? int(reassignments[IsMulti() ? 0 : 2].GetDelay()) : 0;
    // The sparse weights of a column need the columns after it.
    return applied.algorithm == 2 ? sparseLatency + delay : delay;
}

bool SpectrogramCalculator::WorthSharing(int64_t values) const
{
    // Below this a hand-over to the queue's threads costs more than the work.
    return taskQueue->IsParallel() && values >= 65536;
}

int SpectrogramCalculator::BlockColumns() const
{
    // Some 4 MB of samples and 1 MB of indices per channel at most.
    constexpr int64_t kSamples = 1 << 19, kIndices = 1 << 20;
    const int64_t bySamples = (kSamples - analysisLength) / hop + 1;
    return int(std::clamp<int64_t>(std::min(bySamples, kIndices / binCount), 1, 64));
}

bool SpectrogramCalculator::AnalyseBlock(ColumnBlock& b, double scale, double offset)
{
    const auto source = GetSource();
    const int channels = int(source->GetNumChannels());
    const int64_t L = int64_t(source->GetLength());
    const int N0 = analysisLength;
    // Column M's frame is the samples from M hop - N0 / 2 on, zero outside the source.
    const int64_t low = b.first * hop - N0 / 2;
    const int64_t span = int64_t(b.count - 1) * hop + N0;
    b.samples.resize(size_t(channels));
    std::vector<double*> pointers(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        b.samples[size_t(c)].assign(size_t(span), 0.0);
        pointers[size_t(c)] = b.samples[size_t(c)].data() + (std::max<int64_t>(low, 0) - low);
    }
    bool read = true;
    const int64_t from = std::max<int64_t>(low, 0), to = std::min<int64_t>(low + span, L);
    if (to > from) {
        source->SetPosition(uint64_t(from));
        read = source->Read(uint32_t(to - from), pointers.data());
    }
    const size_t bins = size_t(binCount);
    b.indices.resize(size_t(b.count) * size_t(channels) * bins);
    b.done.assign(size_t(b.count), 0);
    // Each piece has its own FFTs: fewer of the large ones.
    const int pieces = std::clamp((1 << 19) / std::max(fftSize, 1), 1, 8);
    const int per = (b.count + pieces - 1) / pieces;
    const size_t sets = size_t(pieces) * size_t(channels);
    if (blockFfts.size() != sets || (sets > 0 && blockFfts[0]->GetSize() != fftSize)) {
        blockFfts.clear();
        for (size_t k = 0; k < sets; ++k)
            blockFfts.push_back(std::make_unique<DSP::FFTImpl<double>>(0, fftSize));
    }
    // in (fftSize), out (fftSize + 2) and logs (bins) for each piece.
    b.scratch.resize(size_t(pieces));
    for (auto& s : b.scratch)
        s.resize(size_t(2 * fftSize + 2) + bins);
    const std::vector<double>& window = windows[2];
    taskQueue->RunChunked(b.count, per, [&](int first, int count) {
        const int piece = first / per;
        double* in = b.scratch[size_t(piece)].data();
        double* out = in + fftSize;
        double* logs = out + fftSize + 2;
        for (int k = first; k < first + count; ++k) {
            if (IsStopRequested())
                return;
            const int64_t column = b.first + k;
            for (int c = 0; c < channels; ++c) {
                const double* samples = b.samples[size_t(c)].data() + size_t(k) * size_t(hop);
                for (int i = 0; i < N0; ++i)
                    in[i] = samples[i] * window[size_t(i)];
                std::fill(in + N0, in + fftSize, 0.0);
                blockFfts[size_t(piece) * size_t(channels) + size_t(c)]->Forward(in, out);
                OnSpectrum(out, 2 * binCount, column * hop);
                QuantiseSpectrum(out, binCount, scale, offset, logs,
                                 b.indices.data() + (size_t(k) * size_t(channels) + size_t(c)) * bins);
            }
            b.done[size_t(k)] = 1;
        }
    });
    return read;
}

void SpectrogramCalculator::RunChannels(int count, const std::function<void(int)>& task)
{
    if (!IsSingleLane() && count > 1 && WorthSharing(int64_t(fftSize) * (IsMulti() ? 4 : 1))) {
        taskQueue->RunAll(count, task);
        return;
    }
    for (int c = 0; c < count; ++c)
        task(c);
}

uint8_t* SpectrogramCalculator::CacheCell(int channel, int64_t cacheColumn) const
{
    const int owner = IsSingleLane() ? 0 : channel;
    return const_cast<uint8_t*>(cache[size_t(owner)].data()) + size_t(cacheColumn) * size_t(binCount);
}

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
    const double scale = s * (10.0 / std::numbers::ln10), offset = s * (normalisationDb - dbLow);
    for (int j = 0; j < binCount; ++j)
        Store(channel, cells + j, QuantiseScaled(powers[j], scale, offset));
}

void SpectrogramCalculator::BlendBands(int channel, const std::array<const float*, 4>& rows, int64_t cacheColumn)
{
    const double rate = GetSource()->GetSampleRate();
    auto bin = [&](double f) { return std::min(int(std::rint(fftSize * f / rate)), binCount - 1); };
    uint8_t* cells = CacheCell(channel, cacheColumn);
    // Unrounded index of resolution r's power at bin j.
    auto level = [&](int r, int j) {
        const double s = 254.0 / (double(dbHigh) - dbLow);
        const double p = rows[size_t(r)][j];
        const double ln = std::fabs(p) < 1e-36 ? -1e35 : double(std::log(float(p)));
        const double index = s * (10.0 / std::numbers::ln10) * ln + s * (Db(2.0 / (analysisLength >> r)) - dbLow);
        return std::isnan(index) ? 254.0 : std::clamp(index, 0.0, 254.0);
    };
    auto band = [&](int r) {
        // Band r writes from its start up to the start of the band above, which
        // owns the crossover's upper bin.
        const int start = r == 0 ? 0 : bin(kCrossovers[r - 1][1]);
        const int end = r == 3 ? binCount : bin(kCrossovers[r][1]);
        const int own = r == 3 ? binCount - 1 : bin(kCrossovers[r][0]);
        for (int j = start; j <= own && j < end; ++j)
            Store(channel, cells + j, uint8_t(std::lround(level(r, j))));
        if (r == 3)
            return;
        const int d = end - own;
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

void SpectrogramCalculator::ResetSparse()
{
    for (auto* buffers : {&sparseSums, &sparseTotals})
        for (auto& b : *buffers)
            std::fill(b.begin(), b.end(), 0.0);
    for (auto& b : sparseRows)
        std::fill(b.begin(), b.end(), 0.0f);
    sparseColumn = 0;
}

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
    const int slot = int(sparseColumn % sparseSpan), oldest = (slot + 1) % sparseSpan;
    const auto& ranges = transience->GetBandBinRanges();
    for (int u = 0; u < bands; ++u) {
        const unsigned first = ranges[size_t(u)].first, last = ranges[size_t(u)].second;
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
            total[0] += l1;
            total[1] += l2;
            const double L1 = std::max(total[0], 0.0), L2 = std::max(total[1], 0.0);
            const double ratio = L1 / (std::sqrt(L2) + 1e-15);
            m[r] = ratio * ratio * ratio * ratio * L2 * (1.0 + (2 - r) * 0.05 * (u - 12) * 0.25);
            total[0] -= old[0];
            total[1] -= old[1];
            entry[0] = l1;
            entry[1] = l2;
        }
        if (!weigh)
            continue;
        if (m[0] != 0.0) {
            const double top = std::max({m[0], m[1], m[2], m[3]});
            for (double& v : m)
                v /= top;
        }
        // The sparsest resolution takes nearly all of the band.
        double w[4], sum = 0.0;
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
    const float* in[4] = {weights, weights + bands, weights + 2 * bands, weights + 3 * bands};
    float* out[4] = {spread, spread + bins, spread + 2 * bins, spread + 3 * bins};
    transience->ApplyBandWeights(in, out, 4);
}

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
    for (int r = 0; r < 4; ++r)
        offsets[r] = s * (Db(2.0 / (analysisLength >> r)) - dbLow);
    auto run = [&](int first, int count) {
        for (int j = first; j < first + count; ++j) {
            double w[4], sum = 0.0;
            for (int r = 0; r < 4; ++r) {
                w[r] = std::max(double(spread[size_t(r) * bins + size_t(j)]), 0.0);
                sum += w[r];
            }
            double index = 0.0;
            for (int r = 0; r < 4; ++r) {
                const double p = rows[size_t(r) * bins + size_t(j)];
                if (p <= 0.0)
                    continue;
                const double ln = std::fabs(p) < 1e-36 ? -1e35 : double(std::log(float(p)));
                index += (sum > 0.0 ? w[r] / sum : 0.25) * (scale * ln + offsets[r]);
            }
            Store(channel, cells + j, std::isnan(index) ? 254 : uint8_t(std::clamp(index, 0.0, 254.0) + 0.5));
        }
    };
    if (WorthSharing(binCount))
        taskQueue->RunChunked(binCount, (binCount + 3) / 4, run);
    else
        run(0, binCount);
}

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
        validColumns = {1, 0};
    } else if (column < ringFirst) {
        ringFirst = std::max<int64_t>(column - margin, 0);
        ringLast = ringFirst + length - 1;
        validColumns = {1, 0};
    }
}

int SpectrogramCalculator::ColumnLoop(const SampleRange& R, const std::shared_ptr<DIBits>& picture)
{
    const auto source = GetSource();
    const int channels = int(source->GetNumChannels());
    const int64_t L = int64_t(source->GetLength());
    const int64_t T = TotalColumns();
    const int N0 = analysisLength;
    const int64_t W = int64_t(R.first) / hop;
    const int64_t A = (N0 - 1) / hop;
    const int64_t E = Latency();
    const int64_t lat = E + A;
    const int64_t lastNeeded = std::min<int64_t>(T, int64_t(R.last) / hop + 1);
    const int64_t K = std::max<int64_t>(W - A - E, 0);
    const int64_t end = std::min<int64_t>(T + E, lastNeeded + lat);
    const bool multi = IsMulti();
    const bool sparse = applied.algorithm == 2 && !sparseRows.empty();
    const bool reassign = applied.reassign;
    const int64_t delay = E - (sparse ? sparseLatency : 0);
    const int width = picture->Width();

    if (reassign)
        for (int k = multi ? 0 : 2; k < (multi ? 4 : 3); ++k)
            reassignments[size_t(k)].Reset();
    if (sparse)
        ResetSparse();

    SampleRange data, draw;
    GetRanges(&data, &draw);
    const double G = data.IsEmpty() || data.first == data.last ? 1.0 : double(hop) * double(lat);
    const double x0 = ColumnToSamplePosition(0.0);
    const double per = ColumnToSamplePosition(1.0) - x0;
    auto pixelOf = [&](double position) { return per > 0.0 ? (position - x0) / per : 0.0; };
    const double firstPixel = std::trunc(pixelOf(std::max(double(R.first) - G, 0.0) - 0.5));
    nextPixel = firstPixel < 0.0 || firstPixel >= width ? 0 : int(firstPixel);
    const double endPixel = std::trunc(pixelOf(double(R.last) + G + 0.5));
    lastPixel = endPixel < 0.0 || endPixel >= width ? width : int(endPixel);
    const int64_t margin = E + int64_t(std::ceil(ColumnAtPixel(1.0) - ColumnAtPixel(0.0))) + 64;

    // Working buffers of the run.
    std::vector<std::vector<double>> frame(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(N0)));
    std::vector<double*> framePointers(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
        framePointers[size_t(c)] = frame[size_t(c)].data();
    std::vector<std::vector<double>> input(static_cast<size_t>(channels),
                                           std::vector<double>(static_cast<size_t>(fftSize)));
    std::vector<std::vector<double>> spectrum(static_cast<size_t>(channels),
                                              std::vector<double>(static_cast<size_t>(fftSize) + 2));
    std::vector<std::vector<float>> powers(static_cast<size_t>(channels),
                                           std::vector<float>(static_cast<size_t>(4 * binCount)));
    std::vector<float*> rowPointers(static_cast<size_t>(channels));
    const bool regular = !multi && !reassign;
    std::vector<std::vector<double>> logs(regular ? size_t(channels) : 0, std::vector<double>(size_t(binCount)));
    std::vector<std::vector<uint8_t>> quantised(regular ? size_t(channels) : 0, std::vector<uint8_t>(size_t(binCount)));
    std::vector<double*> readPointers(static_cast<size_t>(channels));
    bool readFailed = false;
    auto read = [&](int64_t position, int offset, int64_t count) {
        if (count <= 0)
            return;
        for (int c = 0; c < channels; ++c)
            readPointers[size_t(c)] = frame[size_t(c)].data() + offset;
        source->SetPosition(uint64_t(position));
        if (!source->Read(uint32_t(count), readPointers.data()))
            readFailed = true;
    };
    auto rowOf = [&](int c, int r) { return powers[size_t(c)].data() + size_t(r) * size_t(binCount); };
    auto feedReassignment = [&](int r, int offset) {
        for (int c = 0; c < channels; ++c)
            rowPointers[size_t(c)] = rowOf(c, r);
        reassignments[size_t(r)].ProcessColumn(framePointers.data(), rowPointers.data(), offset, 0);
    };
    int64_t produced = 0;
    // Regular columns worth the hand-over are analysed a block ahead, on the
    // queue's threads; the loop below stores and draws them in order as before.
    const bool blocked = regular && channels > 0 && WorthSharing(int64_t(fftSize) * channels * BlockColumns());
    ColumnBlock block;

    for (int64_t M = K; M < end; ++M) {
        if (!ReportProgress(float(double(M - K) * 100.0 / double(end - K)), false))
            return kStopped;
        // What was drawn before this column's writes no longer counts as known.
        ++cacheGeneration;
        MoveRing(M, margin);

        if (blocked) {
            if (M >= block.first + block.count) {
                // A block ends at the next draw point.
                const int64_t last = std::min({end - 1, (M / 64 + 1) * 64, M + BlockColumns() - 1});
                block.first = M;
                block.count = int(last - M + 1);
                const double s = 254.0 / (double(dbHigh) - dbLow);
                if (!AnalyseBlock(block, s * (10.0 / std::numbers::ln10), s * (2.0 * Db(2.0 / N0) - dbLow)))
                    readFailed = true;
            }
            if (!block.done[size_t(M - block.first)])
                return kStopped;
        } else if (M == K) {
            const int64_t start = std::max<int64_t>(M * hop - N0 / 2, 0);
            const int64_t z = N0 / 2 + start - M * hop;
            for (auto& f : frame)
                std::fill(f.begin(), f.end(), 0.0);
            read(start, int(z), std::min<int64_t>(L - start, N0 - z));
        } else {
            for (auto& f : frame) {
                std::memmove(f.data(), f.data() + hop, sizeof(double) * size_t(N0 - hop));
                std::fill(f.end() - hop, f.end(), 0.0);
            }
            const int64_t position = N0 / 2 - hop + M * hop;
            if (position < L)
                read(position, N0 - hop, std::min<int64_t>(L - position, hop));
        }

        const int64_t target = M - E;
        const int64_t cacheColumn = target - ringFirst;
        const bool writes = target >= 0 && cacheColumn >= 0 && cacheColumn <= ringLast - ringFirst && channels > 0;
        const int64_t samplePosition = target * hop;
        if (blocked) {
            if (writes)
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* indices = block.indices.data() +
                                             (size_t(M - block.first) * size_t(channels) + size_t(c)) *
                                                 size_t(binCount);
                    uint8_t* cells = CacheCell(c, cacheColumn);
                    // Single lane: the channels after the first keep the larger index.
                    if (IsSingleLane() && c > 0)
                        for (int j = 0; j < binCount; ++j)
                            cells[j] = std::max(cells[j], indices[j]);
                    else
                        std::memcpy(cells, indices, size_t(binCount));
                }
        } else if (regular) {
            const double s = 254.0 / (double(dbHigh) - dbLow);
            const double scale = s * (10.0 / std::numbers::ln10), offset = s * (2.0 * Db(2.0 / N0) - dbLow);
            const std::vector<double>& window = windows[2];
            RunChannels(channels, [&](int c) {
                double* in = input[size_t(c)].data();
                const double* samples = frame[size_t(c)].data();
                const double* w = window.data();
                for (int i = 0; i < N0; ++i)
                    in[i] = samples[i] * w[i];
                std::fill(in + N0, in + fftSize, 0.0);
                double* out = spectrum[size_t(c)].data();
                fftStates[size_t(c)]->Forward(in, out);
                OnSpectrum(out, 2 * binCount, samplePosition);
                if (!writes)
                    return;
                uint8_t* cells = CacheCell(c, cacheColumn);
                // Single lane: the channels after the first keep the larger index.
                const bool merge = IsSingleLane() && c > 0;
                uint8_t* indices = merge ? quantised[size_t(c)].data() : cells;
                QuantiseSpectrum(out, binCount, scale, offset, logs[size_t(c)].data(), indices);
                if (merge)
                    for (int j = 0; j < binCount; ++j)
                        cells[j] = std::max(cells[j], indices[j]);
            });
        } else if (!multi) {
            if (M == K)
                for (int offset = 0; offset < N0 - hop; offset += hop)
                    feedReassignment(2, offset);
            feedReassignment(2, N0 - hop);
            ++produced;
            if (produced >= E + 1 && writes)
                RunChannels(channels, [&](int c) {
                    OnPowerColumn(rowOf(c, 2), binCount, samplePosition);
                    QuantiseColumn(c, rowOf(c, 2), 2.0 * Db(2.0 / N0), cacheColumn);
                });
        } else {
            if (reassign) {
                for (int r = 0; r < 4; ++r) {
                    const int edge = (N0 / 2) / (1 << r) + N0 / 2 - hop;
                    if (M == K)
                        for (int offset = edge % hop; offset < edge; offset += hop)
                            feedReassignment(r, offset);
                    feedReassignment(r, edge);
                    const float scale = float(2.0 / (N0 >> r));
                    for (int c = 0; c < channels; ++c) {
                        float* row = rowOf(c, r);
                        for (int j = 0; j < binCount; ++j)
                            row[j] *= scale;
                    }
                }
            } else {
                RunChannels(channels, [&](int c) {
                    double* in = input[size_t(c)].data();
                    double* out = spectrum[size_t(c)].data();
                    for (int r = 0; r < 4; ++r) {
                        const int n = N0 >> r;
                        const int from = (N0 - n) / 2;
                        const int at = (fftSize - n) / 2;
                        std::fill(in, in + fftSize, 0.0);
                        for (int i = 0; i < n; ++i)
                            in[at + i] = frame[size_t(c)][size_t(from + i)] * windows[size_t(r)][size_t(i)];
                        fftStates[size_t(c)]->Forward(in, out);
                        float* row = rowOf(c, r);
                        const double scale = 2.0 / n;
                        for (int j = 0; j < binCount; ++j)
                            row[j] = float((out[2 * j] * out[2 * j] + out[2 * j + 1] * out[2 * j + 1]) * scale);
                    }
                });
            }
            ++produced;
            if (sparse) {
                // The rows are the column delay back; the cache gets the one
                // sparseLatency further back once its later columns are in.
                if (produced >= delay + 1 && M - delay >= 0)
                    for (int c = 0; c < channels; ++c)
                        for (int r = 0; r < 4; ++r)
                            OnPowerColumn(rowOf(c, r), binCount, (M - delay) * hop);
                const bool weigh = produced >= E + 1 && writes;
                RunChannels(channels, [&](int c) { SparseBands(c, rowOf(c, 0), weigh); });
                if (weigh)
                    for (int c = 0; c < channels; ++c)
                        SparseIndices(c, cacheColumn);
                ++sparseColumn;
            } else if (produced >= E + 1 && writes) {
                for (int c = 0; c < channels; ++c) {
                    for (int r = 0; r < 4; ++r)
                        OnPowerColumn(rowOf(c, r), binCount, samplePosition);
                    BlendBands(c, {rowOf(c, 0), rowOf(c, 1), rowOf(c, 2), rowOf(c, 3)}, cacheColumn);
                }
            }
        }

        if (M > W + lat) {
            const value_range<int64_t> grown {W, std::min(M - lat, lastNeeded - 1)};
            if (validColumns.IsEmpty() || W < validColumns.first || W > validColumns.last)
                validColumns = grown;
            else
                validColumns = RangeUnion(validColumns, grown);
            validColumns = RangeIntersection(validColumns, {ringFirst, ringLast});
        }
        renderedColumn = std::max<int64_t>(M - E, 0);
        if (renderedColumn % 64 == 0) {
            const int status = DrawColumns(picture, &nextPixel, lastPixel, renderedColumn);
            if (status != kFinished)
                return status;
        }
    }

    if (nextPixel > lastPixel || nextPixel >= width) {
        if (!ReportDrawn(100.0f, width))
            return kStopped;
    } else {
        const int status = DrawColumns(picture, &nextPixel, lastPixel, -1);
        if (status != kFinished)
            return status;
    }
    ReportProgress(100.0f, false);
    return readFailed ? kFailed : kFinished;
}

} // namespace UI
