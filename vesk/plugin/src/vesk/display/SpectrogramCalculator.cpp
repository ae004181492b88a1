/*
 * Turns a source's samples into a coloured picture of frequency over time, keeping quantised
 * columns in a cache so that a view already computed is only redrawn. ApplySettings stores each
 * record in requested; applied is what the analysis runs with, and can differ when the resolution
 * is chosen automatically. After applied changes, Reconfigure must derive the sizes and rebuild
 * the set-ups before columns are computed. Compute draws into the hand-over's copy, and
 * ComputeInto clears it, draws from the cache or goes on to ComputeColumns. validColumns names the
 * cached columns that may be used; {1, 0} means none.
 */
#include "vesk/display/SpectrogramCalculator.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace UI {

const char* const SpectrogramCalculator::kSizeNames[12] = {"32",   "64",   "128",  "256",   "512",   "1024",
                                                           "2048", "4096", "8192", "16384", "32768", "65536"};
const char* const SpectrogramCalculator::kPaddingNames[8] = {
    "None", "2x padding", "4x padding", "8x padding", "16x padding", "32x padding", "64x padding", "128x padding"};
const char* const SpectrogramCalculator::kOverlapNames[8] = {"None", "2x", "4x", "8x", "16x", "32x", "64x", "128x"};
const char* const SpectrogramCalculator::kWindowNames[12] = {
    "Rectangular", "Bartlett",  "Hamming",   "Hann",        "Blackman",     "cos\xC2\xB3",
    "Kaiser-10",   "Kaiser-15", "Kaiser-20", "Gauss 80 dB", "Gauss 140 dB", "Gauss 200 dB"};
const char* const SpectrogramCalculator::kColourMapNames[8] = {
    "Green and white", "Cyan to orange", "Blue to pink", "Black and white",
    "Multicolor 1",    "Multicolor 2",   "Teal",         "Vesk 2"};
const char* const SpectrogramCalculator::kOutOfMemoryText =
    "Out of memory when trying to allocate memory for a spectrogram.";
const char* const SpectrogramCalculator::kOutOfMemoryCaption = "Spectrogram error";

namespace {

// The width of each window's main lobe, in bins, for the automatic resolution.
constexpr double kWindowWidths[12] = {2.0, 3.0, 3.5, 3.5, 5.0, 5.0, 5.0, 5.5, 6.0, 5.0, 5.5, 6.0};
// Fractions of the window's length, indexed by the window index less 9.
constexpr double kGaussSigmas[3] = {0.2, 0.16, 0.12};
constexpr double kKaiserBetas[3] = {10.0, 15.0, 20.0};

int ClampIndex(int value, int high)
{
    return std::clamp(value, 0, high);
}

float CheckedAmount(float value, float fallback)
{
    return std::isfinite(value) && value >= 0.0f ? value : fallback;
}

// The symmetric windows over n values.
void ShapeWindow(std::vector<double>& w, int index)
{
    const int n = int(w.size());
    // The last index, so both ends are sampled: 5 Bartlett values are 0, 0.5, 1, 0.5, 0. At least
    // 1, because the formulas divide by it.
    const double m = n > 1 ? n - 1 : 1;
    const double pi = std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        double v = 1.0;
        switch (index) {
        case 1:
            v = 1.0 - std::fabs((i - m / 2) / (m / 2));
            break;
        case 2:
            v = 0.54 - 0.46 * std::cos(2 * pi * i / m);
            break;
        case 3:
            v = 0.5 - 0.5 * std::cos(2 * pi * i / m);
            break;
        case 4:
            v = 0.42 - 0.5 * std::cos(2 * pi * i / m) + 0.08 * std::cos(4 * pi * i / m);
            break;
        case 5: {
            // Hann is a squared sine, so its power of 1.5 is the cubed one.
            const double hann = 0.5 - 0.5 * std::cos(2 * pi * i / m);
            v = hann * std::sqrt(hann);
            break;
        }
        case 6:
        case 7:
        case 8: {
            const double beta = kKaiserBetas[index - 6];
            // Runs from -1 to 1 over the window; the max below keeps rounding from putting a
            // negative number under the root.
            const double c = (i - m / 2) / (m / 2);
            v = DSP::BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - c * c))) / DSP::BesselI0(beta);
            break;
        }
        case 9:
        case 10:
        case 11: {
            // Distance from the centre, taken at the middle of each sample: 4 values lie at -1.5,
            // -0.5, 0.5 and 1.5.
            const double f = i + 0.5 - n / 2.0;
            const double g = n * kGaussSigmas[index - 9];
            v = std::exp(-(f / g) * (f / g));
            break;
        }
        default:
            break;
        }
        w[size_t(i)] = v;
    }
}

} // namespace

// The indices serve later as shift counts and table positions without another test, so they are
// forced into their ranges here. An amount that is negative or not finite takes its default.
SpectrogramSettings SpectrogramSettings::Checked() const
{
    SpectrogramSettings s = *this;
    s.fftSizeIndex = ClampIndex(s.fftSizeIndex, 11);
    s.paddingIndex = ClampIndex(s.paddingIndex, 7);
    s.overlapIndex = ClampIndex(s.overlapIndex, 7);
    s.windowIndex = ClampIndex(s.windowIndex, 11);
    s.colourMap = ClampIndex(s.colourMap, 7);
    s.memoryBudget = CheckedAmount(s.memoryBudget, 100.0f);
    s.lengthLimit = CheckedAmount(s.lengthLimit, 90.0f);
    return s;
}

SpectrogramCalculator::SpectrogramCalculator(std::shared_ptr<AudioDisplaySource> source,
                                             const SpectrogramSettings& settings, bool singleLane)
    : AudioCalculator(std::move(source), singleLane), applied(settings.Checked()), requested(applied),
      magScale("MagScale of SpectrogramCalculator"), transience(std::make_unique<DSP::Transience>()),
      taskQueue(std::make_unique<Util::TaskQueue>(false))
{
    RebuildColourTable();
    // Nothing is set up yet, so both parts are asked for; if the memory check fails they stay
    // owed.
    Reconfigure(true, true);
}

SpectrogramCalculator::~SpectrogramCalculator()
{
    // The queue is waited for while the members its tasks may use still exist.
    taskQueue->Wait();
}

void SpectrogramCalculator::DeriveParameters()
{
    // Size index 5, padding 1 and overlap 2 give 1024 samples, an FFT of 2048 with 1025 bins and a
    // hop of 256. Multi-resolution takes four times the length, 4096, and shifts an eighth of it,
    // for a hop of 128. A small size at a high overlap would shift the hop to 0 (32 >> 7), and the
    // hop is a divisor, hence the lower bound of 1.
    const int e = 5 + applied.fftSizeIndex;
    analysisLength = 1 << (IsMulti() ? e + 2 : e);
    fftSize = analysisLength << applied.paddingIndex;
    binCount = fftSize / 2 + 1;
    hop = std::max((IsMulti() ? analysisLength / 8 : analysisLength) >> applied.overlapIndex, 1);
}

bool SpectrogramCalculator::MemoryCheck() const
{
    // An estimate from the derived sizes, so DeriveParameters must have run. It is taken in
    // double, where large sizes cannot overflow. A budget of 100 allows 30,000,000; a plain FFT of
    // 2048 needs 32,768.
    const double a = fftSize;
    double need = a * (applied.reassign ? 32.0 : 16.0);
    if (IsSparse())
        need += a * double(1 << applied.overlapIndex) * 4.0;
    if (applied.reassign) {
        // Each reassignment keeps 2 x delay + 1 columns of every channel: at a
        // high overlap these outgrow everything else by far.
        const auto source = GetSource();
        const double channels = source ? std::max(source->GetNumChannels(), 1u) : 1.0;
        // The same delay as ConfigureAnalysis sets up, and the two must stay alike: 1024 samples
        // at a hop of 256 give 4, so 9 columns.
        const double delay = std::trunc(double(analysisLength) / (2.0 * hop) + 1.0) + 1.0;
        need += (IsMulti() ? 4.0 : 1.0) * channels * (2.0 * delay + 1.0) * binCount * sizeof(float);
    }
    return float(need) <= applied.memoryBudget * 300000.0f;
}

void SpectrogramCalculator::RebuildColourTable()
{
    magScale.SetLevels(255);
    magScale.SetColourMap(applied.colourMap);
    magScale.SetRange({applied.dbLow, applied.dbHigh}, true, false);
    // Entry 0 of the table is the colour of dbLow and entry 254 that of dbHigh. The limits are
    // kept beside it because Quantise maps decibels onto the same 255 entries; changing one
    // without the other would give columns the wrong colours.
    dbLow = applied.dbLow;
    dbHigh = applied.dbHigh;
    for (int i = 0; i < 255; ++i)
        colourTable[size_t(i)] = magScale.ColourForDb(dbLow + i / 254.0 * (double(dbHigh) - dbLow));
}

void SpectrogramCalculator::ConfigureAnalysis()
{
    const auto source = GetSource();
    const unsigned channels = source ? source->GetNumChannels() : 0;
    fftStates.clear();
    for (unsigned c = 0; c < channels; ++c)
        fftStates.push_back(std::make_shared<DSP::FFTImpl<double>>(0, fftSize));
    reassignments.resize(4);
    sparseLatency = 2 << applied.overlapIndex;
    // Twice the latency plus the column itself: overlap index 2 gives 8 and 17.
    sparseSpan = (4 << applied.overlapIndex) + 1;
    const float rate = source ? source->GetSampleRate() : 0.0f;
    // Without a rate nothing is drawn, and no bands can be placed.
    if (IsSparse() && rate > 0.0f) {
        transience->Configure(int(channels), rate, 128, fftSize, 0.01f, 2, false);
        transience->ConfigureBands(1);
        transience->BuildBinWeights(fftSize);
        SizeSparse(int(channels));
    } else {
        SizeSparse(0);
    }
    if (!applied.reassign)
        return;
    const unsigned delay = unsigned(double(analysisLength) / (2.0 * hop) + 1.0) + 1;
    // Without multi-resolution only slot 2 is set up, since that is the slot whose window
    // BuildWindows makes exactly analysisLength long; with it, slot k halves the length k times.
    for (int k = IsMulti() ? 0 : 2; k < (IsMulti() ? 4 : 3); ++k)
        reassignments[size_t(k)].Configure(channels, unsigned(analysisLength >> (IsMulti() ? k : 0)), unsigned(fftSize),
                                           unsigned(hop), delay);
}

void SpectrogramCalculator::BuildWindows()
{
    // Four lengths are built whatever the algorithm: size index 5 gives 4096, 2048, 1024 and 512.
    // The lengths depend on the size index alone, which is why Compare asks for no new windows
    // when only the algorithm, padding or overlap changes.
    const int e = 5 + applied.fftSizeIndex;
    windows.resize(4);
    reassignments.resize(4);
    for (int k = 0; k < 4; ++k) {
        std::vector<double>& w = windows[size_t(k)];
        w.assign(size_t((1 << (e + 2)) >> k), 1.0);
        ShapeWindow(w, applied.windowIndex);
        DSP::Reassignment& r = reassignments[size_t(k)];
        // The reassignment is given the plain shape, before the scaling below.
        if (applied.windowIndex >= 9)
            r.SetGaussianWindow(float(kGaussSigmas[applied.windowIndex - 9]));
        else
            r.SetWindow(w.data(), unsigned(w.size()));
        double squares = 0.0;
        for (double v : w)
            squares += v * v;
        if (squares > 0.0) {
            // Brings the mean square to 1, so that each shape passes the same noise power: the
            // rectangular window stays as it is, Hann grows by about 1.63.
            const double scale = std::sqrt(double(w.size()) / squares);
            for (double& v : w)
                v *= scale;
        }
    }
}

void SpectrogramCalculator::Reconfigure(bool configure, bool build)
{
    // The sizes come first, as the memory check and both set-ups read them.
    DeriveParameters();
    // What a failed check skipped is still owed once a later check passes, or
    // the analysis would run with set-ups of another size.
    pendingConfigure |= configure;
    pendingBuild |= build;
    if (!MemoryCheck()) {
        tooLarge = true;
        return;
    }
    configure = pendingConfigure;
    build = pendingBuild;
    // The worker must not end on a failed allocation: such an analysis counts
    // as too large, and the display is told.
    try {
        if (configure)
            ConfigureAnalysis();
        if (build)
            BuildWindows();
    } catch (const std::bad_alloc&) {
        // Half-built set-ups are dropped together, and both parts become owed again for the next
        // call.
        fftStates.clear();
        reassignments.assign(4, DSP::Reassignment());
        SizeSparse(0);
        windows.clear();
        allocationFailed.store(true, std::memory_order_relaxed);
        pendingConfigure = pendingBuild = true;
        tooLarge = true;
        return;
    }
    // Reached only when both parts have succeeded or were not owed.
    pendingConfigure = pendingBuild = false;
    tooLarge = false;
}

// The flags are only set, never cleared, so the caller can add up two comparisons. The last one
// stays clear when nothing but the draw mode, algorithm, size, padding or overlap differs;
// ApplySettings relies on that.
void SpectrogramCalculator::Compare(const SpectrogramSettings& a, const SpectrogramSettings& b, bool* recompute,
                                    bool* redraw, bool* configure, bool* build, bool* colours,
                                    bool* anyButDrawMode) const
{
    if (a.algorithm != b.algorithm || a.fftSizeIndex != b.fftSizeIndex || a.paddingIndex != b.paddingIndex ||
        a.overlapIndex != b.overlapIndex) {
        *recompute = *redraw = *configure = true;
        if (a.fftSizeIndex != b.fftSizeIndex)
            *build = true;
    }
    if (a.interpolate != b.interpolate) {
        *redraw = true;
        *anyButDrawMode = true;
    }
    if (a.drawMode != b.drawMode)
        *redraw = true;
    if (a.colourMap != b.colourMap) {
        *redraw = *colours = *anyButDrawMode = true;
    }
    // Cached columns hold indices within the decibel range, so a new range needs them computed
    // again, whereas a new colour map only needs a redraw.
    if (!SameRange(value_range<float> {a.dbLow, a.dbHigh}, value_range<float> {b.dbLow, b.dbHigh})) {
        *recompute = *redraw = *colours = *anyButDrawMode = true;
    }
    if (a.reassign != b.reassign || a.autoResolution != b.autoResolution) {
        *recompute = *configure = *build = *anyButDrawMode = true;
    }
    if (a.windowIndex != b.windowIndex) {
        *recompute = *redraw = *build = *anyButDrawMode = true;
    }
    // Asks for no set-up: Reconfigure repeats the memory check even with both its flags false, and
    // once a raised budget lets it pass, it builds what was skipped before.
    if (a.memoryBudget != b.memoryBudget) {
        *recompute = *anyButDrawMode = true;
    }
    if (a.lengthLimit != b.lengthLimit) {
        *recompute = *redraw = *anyButDrawMode = true;
    }
}

void SpectrogramCalculator::ApplySettings(const std::vector<uint8_t>& bytes, bool* recomputeAll, bool* redrawAll)
{
    *recomputeAll = false;
    *redrawAll = false;
    // A record of another size is dropped whole, with both answers left false.
    if (bytes.size() != sizeof(SpectrogramSettings))
        return;
    SpectrogramSettings record;
    std::memcpy(&record, bytes.data(), sizeof record);
    const SpectrogramSettings r = record.Checked();
    bool configure = false, build = false, colours = false, others = false;
    // Compared with the last request first, so that sending the same record twice voids nothing.
    Compare(requested, r, recomputeAll, redrawAll, &configure, &build, &colours, &others);
    if (*recomputeAll)
        validColumns = {1, 0};
    requested = r;
    // With automatic resolution, applied holds the sizes ChooseResolution picked. A record that
    // changes only the draw mode, algorithm, size, padding or overlap leaves it alone, and the
    // next run chooses afresh from requested. In the other cases the whole record is taken over.
    if (!requested.autoResolution || others) {
        bool recompute = false, redraw = false;
        Compare(applied, requested, &recompute, &redraw, &configure, &build, &colours, &others);
        *recomputeAll |= recompute;
        *redrawAll |= redraw;
        if (recompute)
            validColumns = {1, 0};
        applied = requested;
    }
    // Comes after applied is settled, since the table is built from its colour map and limits.
    if (colours)
        RebuildColourTable();
    Reconfigure(configure, build);
}

int64_t SpectrogramCalculator::TotalColumns() const
{
    const auto source = GetSource();
    const int64_t length = source ? int64_t(source->GetLength()) : 0;
    // Rounded up, plus one closing column: 1000 samples at a hop of 256 give 4 + 1 = 5, and an
    // empty source still has 1.
    return (length + hop - 1) / hop + 1;
}

value_range<int64_t> SpectrogramCalculator::VisibleColumns() const
{
    const SampleRange visible = GetVisibleRange();
    if (visible.IsEmpty())
        return {1, 0};
    // Rounded as a run's done columns are, so that a view inside the done
    // columns draws from the cache; the column after the last, which the
    // drawing also reads, a run computes with the frames' overlap.
    const int64_t limit = std::max<int64_t>(TotalColumns() - 2, 0);
    // The limit is the column that holds the source's last sample. At a hop of 256, visible
    // samples 300..700 are columns 1..2.
    const int64_t first = std::min<int64_t>(int64_t(visible.first) / hop, limit);
    const int64_t last = std::min<int64_t>(int64_t(visible.last) / hop, limit);
    return {first, last};
}

value_range<int64_t> SpectrogramCalculator::NeededColumns() const
{
    const SampleRange visible = GetVisibleRange();
    if (visible.IsEmpty())
        return {1, 0};
    const int64_t limit = std::max<int64_t>(TotalColumns() - 2, 0);
    // The last column is rounded up here, unlike in VisibleColumns: samples 300..700 at a hop of
    // 256 end at column 3, not 2.
    value_range<int64_t> columns {std::min<int64_t>(int64_t(visible.first) / hop, limit),
                                  std::min<int64_t>((int64_t(visible.last) + hop - 1) / hop, limit)};
    SampleRange data, draw;
    GetRanges(&data, &draw);
    // The view's first column gives way to that of the data range, or to 0 when no data is
    // waiting.
    columns.first = data.IsEmpty() ? 0 : std::min<int64_t>(int64_t(data.first) / hop, limit);
    return columns;
}

double SpectrogramCalculator::ColumnAtPixel(double x) const
{
    return ColumnToSamplePosition(x) / hop;
}

const uint8_t* SpectrogramCalculator::CacheColumn(int channel, int64_t column) const
{
    if (channel < 0 || size_t(channel) >= cache.size() || column < ringFirst || column > ringLast)
        return nullptr;
    // Columns lie one after another from ringFirst: with 1025 bins and ringFirst 10, column 12
    // begins at 2050. The size test that follows matters because ComputeColumns can empty the
    // buffers while the ring's bounds still stand.
    const size_t at = size_t(column - ringFirst) * size_t(binCount);
    if (at + size_t(binCount) > cache[size_t(channel)].size())
        return nullptr;
    return cache[size_t(channel)].data() + at;
}

uint8_t SpectrogramCalculator::Quantise(double power, double normalisationDb) const
{
    // s is the index steps per decibel, and 10 / ln 10 turns a natural logarithm into decibels.
    // For -120..0 dB and no normalisation, a power of 1e-6 is -60 dB, halfway up, and gets index
    // 127.
    const double s = 254.0 / (double(dbHigh) - dbLow);
    return QuantiseScaled(power, s * (10.0 / std::numbers::ln10), s * (normalisationDb - dbLow));
}

uint8_t SpectrogramCalculator::QuantiseScaled(double power, double scale, double offset)
{
    // Single precision is ample for a 254-step index and twice as fast.
    const double ln = std::fabs(power) < 1e-36 ? -1e35 : double(std::log(float(power)));
    const double index = scale * ln + offset;
    // Tested before the clamp, which would pass NaN on to an undefined cast. The 0.5 below rounds:
    // 12.6 becomes 13.
    if (std::isnan(index))
        return 254;
    return uint8_t(std::clamp(index, 0.0, 254.0) + 0.5);
}

// Real and imaginary parts alternate in the spectrum, and logs needs room for one value a bin. The
// arithmetic is that of QuantiseScaled, and the two must change together.
void SpectrogramCalculator::QuantiseSpectrum(const double* spectrum, int bins, double scale, double offset,
                                             double* logs, uint8_t* out)
{
    // The logarithms first, so that the scaling and clamping below run as one
    // branch-free loop instead of a call and three branches a bin.
    for (int j = 0; j < bins; ++j) {
        const double power = spectrum[2 * j] * spectrum[2 * j] + spectrum[2 * j + 1] * spectrum[2 * j + 1];
        logs[j] = std::fabs(power) < 1e-36 ? -1e35 : double(std::log(float(power)));
    }
    for (int j = 0; j < bins; ++j) {
        const double index = scale * logs[j] + offset;
        // max then min is the clamp for every number; NaN is the top index.
        out[j] = std::isnan(index) ? uint8_t(254) : uint8_t(std::min(std::max(index, 0.0), 254.0) + 0.5);
    }
}

bool SpectrogramCalculator::ViewTooLong() const
{
    // A limit of exactly 1000 switches the test off. Otherwise it counts seconds: 90 at 48000 Hz
    // allows 4,320,000 samples.
    if (!applied.limitLength || applied.lengthLimit == 1000.0f)
        return false;
    const auto source = GetSource();
    const SampleRange visible = GetVisibleRange();
    const double count = visible.IsEmpty() ? 0.0 : double(visible.last - visible.first + 1);
    return source && count > double(source->GetSampleRate()) * applied.lengthLimit;
}

void SpectrogramCalculator::ClearPicture(const std::shared_ptr<DIBits>& picture)
{
    if (picture && !picture->IsEmpty())
        std::fill_n(picture->Pixels(), size_t(picture->Stride()) * size_t(picture->Height()), 0u);
    // The picture is the hand-over's copy, so the cleared columns must be marked, or Publish would
    // leave the old image on screen.
    handOver.TouchAll();
}

bool SpectrogramCalculator::ReportDrawn(float percent, int columns)
{
    // Published first, so that columns reported as drawn are already in the shown picture.
    handOver.Publish();
    return ReportRender(percent, columns, false);
}

// Fits size, padding and overlap to the view by weighing how high and how wide a cell of the
// analysis appears in pixels. It starts from requested and stores into applied; on true the caller
// has to void the cache and reconfigure.
bool SpectrogramCalculator::ChooseResolution(const std::shared_ptr<DIBits>& picture)
{
    const auto source = GetSource();
    const double f = source->GetSampleRate();
    const SampleRange visible = GetVisibleRange();
    const double count = visible.IsEmpty() ? 0.0 : double(visible.last - visible.first + 1);
    // At least 1, as it is a divisor below, and at most 30 seconds of samples.
    const double limit = std::max(1.0, std::min(count, std::trunc(f * 30.0)));
    const bool multi = requested.algorithm == SpectrogramSettings::kMultiResolution ||
                       requested.algorithm == SpectrogramSettings::kAdaptivelySparse;
    const int er = 5 + requested.fftSizeIndex;
    const double W = std::ldexp(1.0, multi ? er - 1 : er);
    const double B = f / W;
    const value_range<int> lane = GetLaneRows(0);
    const int rows = lane.IsEmpty() ? 1 : lane.last - lane.first + 1;
    // The height of a bin depends on where it lies when the scale is not linear, so it is measured
    // at one place, 40 percent of the way through the lane's rows.
    const double f0 = RowToFrequency(0.4 * rows);
    const checked_value<double> row0 = FrequencyToRow(f0);
    const checked_value<double> row1 = FrequencyToRow(f0 + B);
    const double p0 = row0 ? *row0 : 1.0;
    const double p1 = row1 ? *row1 : 0.0;
    const double w = kWindowWidths[requested.windowIndex];
    double G = std::fabs(p0 - p1) * (0.7 * w) * (0.7 * w);
    // The width in pixels of W samples: a picture 1000 wide over 102,400 samples makes 1024
    // samples 10 pixels wide.
    double I = picture->Width() * W / limit;
    int n = requested.fftSizeIndex;
    // Past the table's ends the halving and doubling go on, so that padding and overlap follow
    // the cells the view asks for; only the size is clamped. A measure that is not finite would
    // never halve away: it leaves the requested resolution.
    if (!std::isfinite(G) || !std::isfinite(I))
        G = I = 0.0;
    // Doubling the size halves G and doubles I. From G 16 and I 2 one step gives 8 and 4, where 2
    // * I < G no longer holds. With both at 2 or less, K and J are both 1 and the size stays.
    double K = std::max(G / 2, 1.0), J = std::max(I / 2, 1.0);
    if (K > J) {
        while (K > 1 && 2 * I < G) {
            ++n;
            K /= 2;
            G /= 2;
            I *= 2;
        }
    } else if (K < J) {
        while (J > 1 && 2 * G < I) {
            --n;
            J /= 2;
            I /= 2;
            G *= 2;
        }
    }
    n = std::clamp(n, 0, 11);
    const double s = std::ldexp(1.0, n - requested.fftSizeIndex);
    // Each step halves the quotient until it is 3 or less: with s at 1, a G of 8 falls to 4 and
    // then 2, so padding index 0 becomes 2. The result stays within two steps of the request.
    int P = requested.paddingIndex;
    while (P < 7 && G / (std::ldexp(1.0, P) * s) > 3)
        ++P;
    P = std::min({P, requested.paddingIndex + 2, 7});
    int Q = requested.overlapIndex;
    while (Q < 7 && s * I / std::ldexp(1.0, Q) > 2)
        ++Q;
    Q = std::min({Q, requested.overlapIndex + 2, 7});
    // Padding and overlap stay as they are unless the size changes to something above the
    // smallest. Otherwise slight zooms could return true again and again, and each true costs the
    // whole cache.
    if (n == applied.fftSizeIndex || n == 0) {
        P = applied.paddingIndex;
        Q = applied.overlapIndex;
    }
    if (n == applied.fftSizeIndex && P == applied.paddingIndex && Q == applied.overlapIndex)
        return false;
    applied.fftSizeIndex = n;
    applied.paddingIndex = P;
    applied.overlapIndex = Q;
    return true;
}

int SpectrogramCalculator::Compute(const std::shared_ptr<DIBits>& picture)
{
    const std::shared_ptr<DIBits> work = handOver.Begin(picture);
    // Without a copy to draw into nothing is drawn; the job keeps its ranges for the next wake.
    if (!work)
        return kFailed;
    const int status = ComputeInto(work);
    // What a stopped run drew stays, as it would in place.
    handOver.Publish();
    return status;
}

int SpectrogramCalculator::ComputeInto(const std::shared_ptr<DIBits>& picture)
{
    SampleRange data, draw;
    GetRanges(&data, &draw);
    const auto source = GetSource();
    auto nothingToDraw = [&] {
        ClearPicture(picture);
        ReportProgress(100.0f, true);
        ReportProgress(100.0f, false);
        ReportRender(100.0f, picture->Width(), true);
        ReportDrawn(100.0f, picture->Width());
        // Data that was waiting has not been analysed, so the run then counts as stopped, not
        // finished.
        return data.IsEmpty() ? int(kFinished) : int(kStopped);
    };
    // The code after this uses the source without a null test. The negated comparison also turns
    // away a rate that is NaN.
    if (!source || !(source->GetSampleRate() > 0.0f) || GetVisibleRange().IsEmpty() || tooLarge)
        return nothingToDraw();

    bool changed = false;
    if (requested.autoResolution) {
        if (ChooseResolution(picture)) {
            validColumns = {1, 0};
            Reconfigure(true, true);
            changed = true;
        }
    } else if (!(requested == applied)) {
        applied = requested;
        validColumns = {1, 0};
        RebuildColourTable();
        Reconfigure(true, true);
        changed = true;
    }
    // A changed resolution may not fit the budget; nothing is configured then.
    if (tooLarge)
        return nothingToDraw();

    const value_range<int64_t> visibleColumns = VisibleColumns();
    // The cache serves only if the set-up is unchanged, no new data waits and the whole view lies
    // in validColumns. A view over the length limit takes the same branch, so no columns are
    // computed for it.
    const bool cached = !changed && data.IsEmpty() && !validColumns.IsEmpty() && !visibleColumns.IsEmpty() &&
                        visibleColumns.first >= validColumns.first && visibleColumns.last <= validColumns.last;
    if (ViewTooLong() || cached) {
        renderedColumn = -1;
        nextPixel = -1;
        const int width = picture->Width();
        int first = 0;
        // Nothing to draw without a draw range.
        lastPixel = -1;
        if (!draw.IsEmpty()) {
            lastPixel = width - 1;
            const double x0 = ColumnToSamplePosition(0.0);
            const double x1 = ColumnToSamplePosition(1.0);
            const double per = x1 - x0;
            if (per > 0.0) {
                // Finds the pixels that touch the draw range, widened by half a sample: with x0 at
                // 0 and 100 samples a pixel, samples 250..449 give pixels 2..5. The last one is
                // bounded before the cast, so a far end cannot overflow int.
                const double end = std::ceil((double(draw.last) + 0.5 - x0) / per);
                lastPixel = end < 0.0 ? -1 : int(std::min(end, double(width - 1)));
                first = int(std::max(0.0, std::floor((double(draw.first) - 0.5 - x0) / per)));
            }
        }
        ReportProgress(100.0f, true);
        ReportProgress(100.0f, false);
        ReportRender(100.0f, width, true);
        return DrawColumns(picture, &first, lastPixel, -1);
    }
    ReportProgress(100.0f, true);
    ReportRender(100.0f, picture->Width(), true);
    return ComputeColumns(picture);
}

int SpectrogramCalculator::ComputeColumns(const std::shared_ptr<DIBits>& picture)
{
    SampleRange data, draw;
    GetRanges(&data, &draw);
    const auto source = GetSource();
    const int64_t L = int64_t(source->GetLength());
    const int64_t T = TotalColumns();
    const value_range<int64_t> needed = NeededColumns();
    ++cacheGeneration;
    // The needed columns are to be computed again, so they leave the valid range. One range cannot
    // hold both sides: the left part is kept if there is one, less its first column, so 10..50
    // around 30..40 becomes 11..29. Otherwise the right part stays, and 35..80 becomes 41..80.
    if (!validColumns.IsEmpty() && !needed.IsEmpty()) {
        if (validColumns.first < needed.first)
            validColumns = RangeIntersection(validColumns, {validColumns.first + 1, needed.first - 1});
        else
            validColumns = RangeIntersection(validColumns, {needed.last + 1, T - 1});
    }
    SampleRange R = data;
    if (data.IsEmpty() || validColumns.IsEmpty() || needed.IsEmpty() || needed.first < validColumns.first ||
        needed.last > validColumns.last)
        R = draw;
    if (R.IsEmpty())
        R = data;
    // A span over one and a half times the view is replaced by the view: for 1000 visible samples,
    // 1600 are too many.
    const SampleRange visible = GetVisibleRange();
    if (!R.IsEmpty() && double(R.last - R.first + 1) > 1.5 * double(visible.last - visible.first + 1))
        R = visible;
    // When the data range is the whole source, the old buffers are released before new ones are
    // sized. The swap gives the memory back, which clear() would not, and the size test below then
    // allocates again.
    if (!data.IsEmpty() && L > 0 && data.first == 0 && data.last == uint64_t(L - 1))
        for (auto& channel : cache)
            std::vector<uint8_t>().swap(channel);

    const unsigned channels = source->GetNumChannels();
    // The bytes allowed over the bytes a column takes: budget 100, two channels and 1025 bins give
    // 34,146 + 1 columns. The cache needs no more than the source's columns plus a margin, and the
    // minimum is taken in double, before the cast, so a huge budget cannot overflow.
    const double byBudget = std::round(double(applied.memoryBudget) * 700000.0 /
                                       (double(std::max(channels, 1u)) * double(binCount))) +
                            1.0;
    const int64_t capacity = int64_t(std::min(byBudget, double(T + (8 << applied.overlapIndex))));
    const size_t bytes = size_t(capacity) * size_t(binCount);
    if (cache.size() != channels || (channels > 0 && cache[0].size() < bytes)) {
        try {
            cache.resize(channels);
            for (auto& channel : cache)
                channel.resize(bytes);
        } catch (const std::bad_alloc&) {
            // Some buffers may have grown already, so all are released, and the empty ring makes
            // CacheColumn return null for each column.
            for (auto& channel : cache)
                std::vector<uint8_t>().swap(channel);
            ringFirst = 1;
            ringLast = 0;
            validColumns = {1, 0};
            // The worker shows no box: the display reads this and tells the user.
            allocationFailed.store(true, std::memory_order_relaxed);
            return kFailed;
        }
        ringFirst = 0;
        ringLast = capacity - 1;
        validColumns = {1, 0};
        // The new buffers hold no columns yet, so the view is added to what gets computed.
        R = RangeUnion(R, visible);
    } else if (ringLast - ringFirst + 1 != capacity) {
        ringFirst = 0;
        ringLast = capacity - 1;
    }
    if (R.IsEmpty())
        return kFinished;
    const int status = ColumnLoop(R, picture);
    // A loop that did not finish adds nothing to validColumns.
    if (status != kFinished)
        return status;
    // Rounded down as in VisibleColumns: samples 0..1023 at a hop of 256 are columns 0..3. The cut
    // to the ring then leaves out columns the cache does not hold.
    const value_range<int64_t> done {int64_t(R.first) / hop, std::min<int64_t>(int64_t(R.last) / hop, T - 1)};
    validColumns = RangeIntersection(RangeUnion(validColumns, done), {ringFirst, ringLast});
    return kFinished;
}

void SpectrogramCalculator::OnSpectrum(const double*, int, int64_t)
{
}

void SpectrogramCalculator::OnPowerColumn(const float*, int, int64_t)
{
}

} // namespace UI
