// The spectrogram's picture from its column cache, or straight from the source
// when more time is visible than the length limit allows.
#include "vesk/display/SpectrogramCalculator.h"

#include "vesk/display/SpectrogramCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UI {

namespace {

// A linear mix of two neighbouring cells: w is 0 at a and 1 at b, so cells 10 and 30 at 0.25 give
// 15.
int Interp(int a, int b, double w)
{
    return SpectrogramRound(a + w * (b - a));
}

} // namespace

int SpectrogramCalculator::LaneCount() const
{
    if (IsSingleLane())
        return 1;
    const auto source = GetSource();
    return source ? int(source->GetNumChannels()) : 0;
}

// Translates each picture row, counted upward from a lane's bottom, into FFT bins: the nearest
// bin, and the fractional span between the row's two edges. The tables are sized from lane 0 and
// serve all lanes, so LaneRowCount limits them for a lane of another height. Needs a source.
void SpectrogramCalculator::BuildRowTables()
{
    const value_range<int> lane = GetLaneRows(0);
    const int rows = lane.IsEmpty() ? 0 : lane.last - lane.first + 1;
    const double f = GetSource()->GetSampleRate();
    const double k = fftSize / f;
    rowBins.resize(size_t(rows));
    rowLow.resize(size_t(rows));
    rowHigh.resize(size_t(rows));
    rowLowBin.resize(size_t(rows));
    rowHighBin.resize(size_t(rows));
    // The last bin that still has a neighbour above it. With an fftSize of 2048 and 1025 bins, a
    // row edge at half the sample rate lies at 1024.0; capped to bin 1023 it keeps a fraction of
    // 1.0, so interpolation reads cell 1024 in full without going past the column's end.
    const int top = std::max(binCount - 2, 0);
    for (int r = 0; r < rows; ++r) {
        const double bin = std::round(RowToFrequency(r) * k);
        rowBins[size_t(r)] = std::isfinite(bin) ? int(std::clamp(bin, 0.0, double(binCount - 1))) : 0;
        double lo = k * std::clamp(RowToFrequency(r - 0.5), 0.0, f / 2);
        double hi = k * std::clamp(RowToFrequency(r + 0.5), 0.0, f / 2);
        if (!std::isfinite(lo))
            lo = 0.0;
        if (!std::isfinite(hi))
            hi = 0.0;
        rowLow[size_t(r)] = lo;
        rowHigh[size_t(r)] = hi;
        rowLowBin[size_t(r)] = std::min(int(lo), top);
        rowHighBin[size_t(r)] = std::min(int(hi), top);
    }
}

// The loudest cell a row covers in one cache column. A row from 3.25 to 5.5 compares cells 4 and 5
// as they are, the mix of 3 and 4 at 0.25 and the mix of 5 and 6 at 0.5. The maximum keeps a
// narrow peak visible when many bins share a row.
uint8_t SpectrogramCalculator::SpanPeak(const uint8_t* column, int r) const
{
    const int b0 = rowLowBin[size_t(r)], b1 = rowHighBin[size_t(r)];
    int v = 0;
    for (int i = b0 + 1; i <= b1; ++i)
        v = std::max<int>(v, column[i]);
    if (binCount >= 2) {
        v = std::max(v, Interp(column[b0], column[b0 + 1], rowLow[size_t(r)] - b0));
        v = std::max(v, Interp(column[b1], column[b1 + 1], rowHigh[size_t(r)] - b1));
    }
    return uint8_t(v);
}

// Decides whether the palette indices of the previous drawing can be kept. A difference in width,
// lane rows or row tables throws all of them away; changed cells are caught per column in
// QueueBatch instead. BuildRowTables has to run first.
void SpectrogramCalculator::MatchDrawnGeometry(int width, int lanes)
{
    DrawnGeometry g;
    g.width = width;
    g.rows = int(rowBins.size());
    g.bins = binCount;
    for (int lane = 0; lane < lanes; ++lane)
        g.lanes.push_back(GetLaneRows(lane));
    g.lowBins = rowLowBin;
    g.highBins = rowHighBin;
    g.low = rowLow;
    g.high = rowHigh;
    if (g == drawnGeometry && drawnColumns.size() == size_t(width))
        return;
    drawnGeometry = std::move(g);
    drawnColumns.assign(size_t(width), DrawnColumn());
    drawnIndices.assign(size_t(width) * size_t(drawnGeometry.rows) * size_t(lanes), 0);
}

int SpectrogramCalculator::FinishDrawProgress(const std::shared_ptr<DIBits>& picture, bool allReady)
{
    const int width = picture->Width();
    if (allReady)
        ReportDrawn(100.0f, width);
    else
        ReportDrawn(float(std::max(nextPixel, 0)) * 100.0f / float(width), std::max(nextPixel, 0));
    return kFinished;
}

// One drawing of picture columns from the cache: its bounds and, when it interpolates, the
// batches it hands the queue.
struct SpectrogramCalculator::DrawPass {
    int width = 0;
    int last = 0;           // the last picture column to draw
    int64_t lastReady = -1; // the last cache column ready; negative: all
    int64_t lastColumn = 0; // the source's last column
    bool allReady = false;
    int64_t columns = 0; // in the ring
    int lanes = 0;
    int rows = 0;

    // Picture columns go in batches of 64, each batch's rows in pieces of 64: every batch that
    // can be drawn now goes to the queue at once, so that one hand-over carries the whole
    // picture when the cache is ready.
    static constexpr int kBatch = 64;
    struct Batch {
        int x, count;
        bool known; // drawn before from the same cells and span: its indices are kept
    };
    struct Piece {
        int batch, lane, bottom, from, count;
    };
    std::vector<SpectrogramColumnSpan> spans; // per picture column
    std::vector<Batch> batches;
    std::vector<Piece> pieces;
    int64_t shared = 0; // cells the pieces interpolate
};

// The column is counted from ringFirst, not from the source's start. Columns lie one after another
// with binCount cells each, so with 1025 bins column 3 begins at cell 3075. A single lane keeps
// its cells in cache[0] whatever lane is asked for.
const uint8_t* SpectrogramCalculator::LaneColumn(int lane, int64_t column) const
{
    return cache[size_t(IsSingleLane() ? 0 : lane)].data() + size_t(column) * size_t(binCount);
}

int SpectrogramCalculator::LaneRowCount(int lane, int rows) const
{
    const value_range<int> laneRows = GetLaneRows(lane);
    return std::min(rows, laneRows.IsEmpty() ? 0 : laneRows.last - laneRows.first + 1);
}

uint8_t* SpectrogramCalculator::DrawnRow(const DrawPass& pass, int lane, int row)
{
    return drawnIndices.data() + (size_t(lane) * size_t(pass.rows) + size_t(row)) * size_t(pass.width);
}

// Draws from *firstPixel up to last as far as the cache is ready, and writes back where the next
// call has to go on. A view over the length limit goes to DrawDirect, which paints the whole width
// and leaves *firstPixel alone.
int SpectrogramCalculator::DrawColumns(const std::shared_ptr<DIBits>& picture, int* firstPixel, int last,
                                       int64_t lastReady)
{
    if (tooLarge)
        return kStopped;
    if (!FrequencyToRow(0.0))
        return kFailed;
    if (ViewTooLong())
        return DrawDirect(picture);
    const SampleRange visible = GetVisibleRange();
    const int64_t visibleCount = visible.IsEmpty() ? 0 : int64_t(visible.last - visible.first + 1);
    if ((visibleCount + hop - 1) / hop == 0)
        return kFailed;
    DrawPass pass;
    pass.width = picture->Width();
    pass.last = last;
    pass.lastReady = lastReady;
    const int64_t sourceLength = int64_t(GetSource()->GetLength());
    pass.lastColumn = (sourceLength + hop - 1) / hop;
    pass.allReady = lastReady < 0 || lastReady >= pass.lastColumn;
    const int x = std::max(*firstPixel, 0);
    nextPixel = x;
    if (cache.empty() || cache[0].empty() || ringLast < ringFirst) {
        *firstPixel = x;
        return FinishDrawProgress(picture, pass.allReady);
    }
    pass.lanes = LaneCount();
    pass.columns = ringLast - ringFirst + 1;
    BuildRowTables();
    pass.rows = int(rowBins.size());
    // Interpolation reads two neighbouring cache columns; with a single one the nearest column is
    // drawn instead.
    const int status = !applied.interpolate || pass.columns < 2 ? DrawNearest(picture, pass, x)
                                                                : DrawInterpolated(picture, pass, x);
    *firstPixel = nextPixel;
    if (status != kFinished)
        return status;
    return FinishDrawProgress(picture, pass.allReady);
}

int SpectrogramCalculator::DrawNearest(const std::shared_ptr<DIBits>& picture, const DrawPass& pass, int x)
{
    const int64_t n = pass.columns;
    for (; x < pass.width && x <= pass.last; ++x) {
        const double at = std::round(ColumnAtPixel(x) - double(ringFirst));
        const int64_t c = std::isfinite(at) ? std::clamp<int64_t>(int64_t(at), 0, n - 1) : 0;
        // A negative lastReady means no limit. Otherwise the column has to lie before lastReady:
        // with lastReady 40 and ringFirst 10, index 29 is drawn and index 30 ends the pass.
        if (pass.lastReady >= 0 && pass.lastReady <= ringFirst + c)
            break;
        for (int lane = 0; lane < pass.lanes; ++lane) {
            const value_range<int> laneRows = GetLaneRows(lane);
            const uint8_t* cells = LaneColumn(lane, c);
            const int count = LaneRowCount(lane, pass.rows);
            for (int r = 0; r < count; ++r)
                picture->At(x, laneRows.last - r) = colourTable[cells[rowBins[size_t(r)]]];
        }
        handOver.Touch(x, x);
        nextPixel = x + 1;
        if (!ReportDrawn(float(x + 1) * 100.0f / float(pass.width), x + 1))
            return kStopped;
    }
    return kFinished;
}

// Works out which stretch of the cache each of up to 64 picture columns covers, and returns how
// many are ready. ended is set at the first that is not. Needs at least two cached columns.
int SpectrogramCalculator::PlanBatch(DrawPass& pass, int next, bool& ended) const
{
    const int64_t n = pass.columns;
    int batch = 0;
    // A column's right edge is the next one's left edge: each edge's position is asked once.
    double left = ColumnAtPixel(next - 0.5);
    for (; batch < DrawPass::kBatch && next + batch < pass.width && next + batch <= pass.last; ++batch) {
        const int px = next + batch;
        const double right = ColumnAtPixel(px + 0.5);
        const double t0 = std::clamp(left - double(ringFirst), 0.0, double(n - 1));
        const double t1 = std::clamp(right - double(ringFirst), 0.0, double(n - 1));
        left = right;
        SpectrogramColumnSpan& s = pass.spans[size_t(px)];
        // c0 stays one short of the last column so that c0 + 1 exists: of 10 columns, position 9.0
        // becomes c0 8 with weight 1.0. c1 may be the last one, where its weight is 0 and after is
        // false.
        s.c0 = std::min<int64_t>(int64_t(t0), n - 2);
        s.c1 = std::min<int64_t>(int64_t(t1), n - 1);
        // The right edge can mix in column c1 + 1, so that one has to lie before lastReady too:
        // with lastReady 40 and ringFirst 10, c1 28 passes and 29 ends the batch. When everything
        // is ready the source's last column is the limit.
        if (pass.lastReady < 0 ? ringFirst + s.c1 > pass.lastColumn : pass.lastReady <= ringFirst + 1 + s.c1) {
            ended = true;
            break;
        }
        s.w0 = t0 - double(s.c0);
        s.w1 = t1 - double(s.c1);
        s.after = s.c1 + 1 < n;
    }
    return batch;
}

// Paints a batch at once when its indices are still good, or splits it into pieces for DrawPieces.
// A known batch is looked up in colourTable again, so a new palette needs no new interpolation.
void SpectrogramCalculator::QueueBatch(const std::shared_ptr<DIBits>& picture, DrawPass& pass, int next, int batch)
{
    bool known = true;
    for (int i = 0; i < batch && known; ++i) {
        const DrawnColumn& d = drawnColumns[size_t(next + i)];
        known = d.valid && d.generation == cacheGeneration && d.span == pass.spans[size_t(next + i)];
    }
    const int index = int(pass.batches.size());
    // Known batches are listed as well: DrawInterpolated takes an empty list as a sign that
    // nothing could be drawn.
    pass.batches.push_back({next, batch, known});
    for (int lane = 0; lane < pass.lanes; ++lane) {
        const value_range<int> laneRows = GetLaneRows(lane);
        const int count = LaneRowCount(lane, pass.rows);
        if (known) {
            for (int r = 0; r < count; ++r) {
                const uint8_t* indices = DrawnRow(pass, lane, r) + next;
                uint32_t* pixel = &picture->At(next, laneRows.last - r);
                for (int i = 0; i < batch; ++i)
                    pixel[i] = colourTable[indices[i]];
            }
            continue;
        }
        for (int from = 0; from < count; from += 64)
            pass.pieces.push_back({index, lane, laneRows.last, from, std::min(64, count - from)});
        pass.shared += int64_t(count) * batch;
    }
}

// Interpolates the queued pieces and returns false once a stop was seen. Each piece writes its own
// rows of its own batch in drawnIndices, so the tasks need no lock there. pieceTask refers to this
// function's locals, so RunAll may not return before its last piece has.
bool SpectrogramCalculator::DrawPieces(const std::shared_ptr<DIBits>& picture, DrawPass& pass)
{
    std::atomic<bool> stopped {false};
    const auto pieceTask = [&](int k) {
        if (IsStopRequested()) {
            stopped.store(true, std::memory_order_relaxed);
            return;
        }
        const DrawPass::Piece& piece = pass.pieces[size_t(k)];
        const DrawPass::Batch& b = pass.batches[size_t(piece.batch)];
        SpectrogramRowCells rowCells;
        rowCells.SetColumns(pass.spans.data() + b.x, b.count);
        for (int r = piece.from; r < piece.from + piece.count; ++r) {
            uint8_t* indices = DrawnRow(pass, piece.lane, r) + b.x;
            SpectrogramRowSpan span;
            span.b0 = rowLowBin[size_t(r)];
            span.b1 = rowHighBin[size_t(r)];
            span.fl = rowLow[size_t(r)] - span.b0;
            span.fh = rowHigh[size_t(r)] - span.b1;
            rowCells.FillRow(LaneColumn(piece.lane, 0), size_t(binCount), span, indices);
            uint32_t* pixel = &picture->At(b.x, piece.bottom - r);
            for (int i = 0; i < b.count; ++i)
                pixel[i] = colourTable[indices[i]];
        }
    };
    if (pass.pieces.size() > 1 && WorthSharing(pass.shared * 16))
        taskQueue->RunAll(int(pass.pieces.size()), pieceTask);
    else
        for (size_t k = 0; k < pass.pieces.size(); ++k)
            pieceTask(int(k));
    return !stopped.load(std::memory_order_relaxed);
}

// Plans all ready batches, has them drawn together, and records their columns for the next
// drawing. x moves on after the pieces have run, so nextPixel does not pass a column still being
// painted.
int SpectrogramCalculator::DrawInterpolated(const std::shared_ptr<DIBits>& picture, DrawPass& pass, int x)
{
    MatchDrawnGeometry(pass.width, pass.lanes);
    pass.spans.resize(size_t(pass.width));
    bool ended = false;
    while (x < pass.width && x <= pass.last && !ended) {
        pass.batches.clear();
        pass.pieces.clear();
        pass.shared = 0;
        int next = x;
        while (!ended && next < pass.width && next <= pass.last) {
            const int batch = PlanBatch(pass, next, ended);
            if (batch == 0)
                break;
            QueueBatch(picture, pass, next, batch);
            next += batch;
        }
        if (pass.batches.empty())
            break;
        const bool drew = DrawPieces(picture, pass);
        handOver.Touch(x, next - 1);
        if (!drew)
            return kStopped;
        // Recorded after the pieces are done, because an entry stands for all lanes and rows of
        // its column.
        for (const DrawPass::Batch& b : pass.batches)
            if (!b.known)
                for (int i = 0; i < b.count; ++i)
                    drawnColumns[size_t(b.x + i)] = {pass.spans[size_t(b.x + i)], cacheGeneration, true};
        x = next;
        nextPixel = x;
        if (!ReportDrawn(float(x) * 100.0f / float(pass.width), x))
            return kStopped;
    }
    // With everything ready, the columns left over lie past the source's end; before that they are
    // merely not ready and keep what they show.
    if (pass.allReady)
        FillSilence(picture, pass);
    return kFinished;
}

void SpectrogramCalculator::FillSilence(const std::shared_ptr<DIBits>& picture, const DrawPass& pass)
{
    // Past the source's end there is nothing: the colour of silence.
    const int stop = std::min(pass.last, pass.width - 1);
    for (int lane = 0; lane < pass.lanes; ++lane) {
        const value_range<int> laneRows = GetLaneRows(lane);
        for (int y = laneRows.first; !laneRows.IsEmpty() && y <= laneRows.last; ++y)
            for (int px = nextPixel; px <= stop; ++px)
                picture->At(px, y) = colourTable[0];
    }
    handOver.Touch(nextPixel, stop);
    nextPixel = std::max(nextPixel, stop + 1);
}

// Draws without cached columns: for each picture column one frame around its sample is read,
// transformed and painted, so the number of transforms follows the width and not the time shown.
// The cache shrinks to a single column per channel as working space.
int SpectrogramCalculator::DrawDirect(const std::shared_ptr<DIBits>& picture)
{
    ReportProgress(100.0f, true);
    ReportRender(100.0f, picture->Width(), true);
    // The cells are about to be overwritten, so indices kept under the old generation must no
    // longer match.
    ++cacheGeneration;
    const auto source = GetSource();
    const int channels = int(source->GetNumChannels());
    cache.resize(size_t(channels));
    for (auto& channel : cache)
        channel.assign(size_t(binCount), 0);
    ringFirst = 0;
    ringLast = 0;
    validColumns = {1, 0};
    BuildRowTables();
    const int rows = int(rowBins.size());
    const int N = 1 << (5 + applied.fftSizeIndex);
    const int64_t L = int64_t(source->GetLength());
    // A level offset in dB for an amplitude scale of 2 / N: about -54.2 for an N of 1024.
    const double norm = 20.0 * std::log10(2.0 / N);
    const std::vector<double>& window = windows[2];
    std::vector<double> frame(static_cast<size_t>(N) * size_t(std::max(channels, 1)));
    std::vector<double*> pointers(static_cast<size_t>(channels));
    std::vector<double> in(static_cast<size_t>(fftSize)), out(static_cast<size_t>(fftSize) + 2);
    const int width = picture->Width();
    const int lanes = LaneCount();
    for (int x = 0; x < width; ++x) {
        const int64_t p = int64_t(ColumnToSample(x));
        // The frame is centred on p, and zeros fill what lies before the source: with N 1024 and p
        // 100, start is 0 and z 412, so samples begin 412 values into the frame. Near the end
        // count shrinks, and past it nothing is read and the zeros remain.
        const int64_t start = std::max<int64_t>(p - N / 2, 0);
        const int64_t z = start - (p - N / 2);
        std::fill(frame.begin(), frame.end(), 0.0);
        const int64_t count = std::min<int64_t>(L - start, N - z);
        if (count > 0) {
            for (int c = 0; c < channels; ++c)
                pointers[size_t(c)] = frame.data() + size_t(c) * size_t(N) + size_t(z);
            source->SetPosition(uint64_t(start));
            source->Read(uint32_t(count), pointers.data());
        }
        for (int c = 0; c < channels; ++c) {
            const double* f = frame.data() + size_t(c) * size_t(N);
            for (int i = 0; i < N; ++i)
                in[size_t(i)] = f[i] * window[size_t(i)];
            // N samples are extended to fftSize with zeros, which sets the bins closer together; N
            // may not exceed fftSize.
            std::fill(in.begin() + N, in.end(), 0.0);
            fftStates[size_t(c)]->Forward(in.data(), out.data());
            uint8_t* cells = cache[size_t(IsSingleLane() ? 0 : c)].data();
            for (int j = 0; j < binCount; ++j)
                Store(
                    c, cells + j,
                    Quantise(out[size_t(2 * j)] * out[size_t(2 * j)] + out[size_t(2 * j + 1)] * out[size_t(2 * j + 1)],
                             norm));
        }
        for (int lane = 0; lane < lanes; ++lane) {
            const value_range<int> laneRows = GetLaneRows(lane);
            const uint8_t* cells = cache[size_t(IsSingleLane() ? 0 : lane)].data();
            const int count = std::min(rows, laneRows.IsEmpty() ? 0 : laneRows.last - laneRows.first + 1);
            for (int r = 0; r < count; ++r)
                picture->At(x,
                            laneRows.last -
                                r) = colourTable[applied.interpolate ? SpanPeak(cells, r) : cells[rowBins[size_t(r)]]];
        }
        handOver.Touch(x, x);
        const float percent = float(x + 1) * 100.0f / float(width);
        if (!ReportProgress(percent, false) || !ReportDrawn(percent, x + 1))
            return kStopped;
    }
    return kFinished;
}

// Moves the finished picture along with a scroll and returns the samples still to be drawn: all of
// newVisible when the picture cannot be reused, an empty range when the shift is zero.
SpectrogramCalculator::SampleRange SpectrogramCalculator::ScrollDrawRange(const SampleRange& oldVisible,
                                                                          const SampleRange& newVisible,
                                                                          const std::shared_ptr<DIBits>& picture)
{
    if (oldVisible.IsEmpty() || newVisible.IsEmpty() ||
        oldVisible.last - oldVisible.first != newVisible.last - newVisible.first || !picture || picture->IsEmpty())
        return newVisible;
    const int width = picture->Width();
    const double perPixel = double(newVisible.last - newVisible.first + 1) / width;
    // Positive when the view moves back in time and the picture to the right. At 600 samples per
    // pixel, a view starting 6000 samples later gives -10.
    const double d = (double(oldVisible.first) - double(newVisible.first)) / perPixel;
    const double whole = std::round(d);
    // The shift has to be whole to within 1e-4 pixel, since pixels are moved and not resampled,
    // and smaller than the width, or nothing would remain.
    if ((d - whole) * (d - whole) > 1e-8 || std::fabs(whole) >= width)
        return newVisible;
    const int shift = int(whole);
    if (shift == 0)
        return {1, 0};
    // Shifted in the run's copy, then handed over whole: the display may be painting.
    const std::shared_ptr<DIBits> work = handOver.Begin(picture);
    if (!work || work->IsEmpty())
        return newVisible;
    for (int y = 0; y < work->Height(); ++y) {
        uint32_t* row = &work->At(0, y);
        if (shift > 0)
            std::memmove(row + shift, row, sizeof(uint32_t) * size_t(width - shift));
        else
            std::memmove(row, row - shift, sizeof(uint32_t) * size_t(width + shift));
    }
    handOver.TouchAll();
    handOver.Publish();
    int first = shift > 0 ? 0 : width + shift;
    int last = shift > 0 ? shift - 1 : width - 1;
    // What the last run left undrawn moved along with the view.
    if (nextPixel >= 0 && lastPixel >= nextPixel) {
        // With a width of 800, a shift of -10 uncovers columns 790 to 799. If 700 to 799 were
        // still undrawn before, first becomes 690 and last stays 799.
        first = std::min(first, std::clamp(nextPixel + shift, 0, width - 1));
        last = std::max(last, std::clamp(std::min(lastPixel, width - 1) + shift, 0, width - 1));
    }
    const uint64_t from = ColumnToSample(first - 0.5);
    const uint64_t to = ColumnToSample(last + 0.5);
    return {std::max<uint64_t>(from, newVisible.first), std::min<uint64_t>(to, newVisible.last)};
}

} // namespace UI
