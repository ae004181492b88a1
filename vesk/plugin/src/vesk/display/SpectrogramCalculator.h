#pragma once

#include "vesk/display/AudioCalculator.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/PictureHandOver.h"
#include "vesk/display/SpectrogramCells.h"

#include "dsp/blocks/FFTImpl.h"
#include "dsp/blocks/Reassignment.h"
#include "dsp/blocks/Transience.h"

#include "kvbase/util/threads/TaskQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace UI {

// The user's choices for a spectrogram, as the display keeps them and hands
// them to the updater as an opaque byte block. Compared and copied as a whole.
struct SpectrogramSettings {
    // The analysis: one short-time transform, four resolutions blended by frequency, or four
    // resolutions weighed by how sparse each is around the column.
    enum Algorithm : int { kRegular = 0, kMultiResolution = 1, kAdaptivelySparse = 2 };
    int algorithm = kRegular;
    uint8_t interpolate = 1;
    uint8_t reassign = 0;
    uint8_t spare = 0;
    uint8_t limitLength = 1;
    uint8_t autoResolution = 1;
    float dbLow = -120.0f;
    float dbHigh = 0.0f;
    int drawMode = 1;
    int fftSizeIndex = 6; // 2^(5 + index) points
    int paddingIndex = 0;
    int overlapIndex = 2;
    int windowIndex = 3;
    int colourMap = 1;
    float memoryBudget = 100.0f;
    float lengthLimit = 90.0f; // seconds; 1000 means no limit

    bool operator==(const SpectrogramSettings&) const = default;

    // A stored record with its indices brought into their tables and a budget
    // or limit that is not a non-negative number set to its default.
    SpectrogramSettings Checked() const;
};

// Computes a spectrogram display's picture: the source cut into overlapping
// frames, each frame a column of powers quantised to 8-bit colour indices in a
// column cache, the cache drawn through the frequency scale and a colour table.
// Everything runs on the thread the updater gives the job; the per-channel,
// per-band and per-row work goes to the calculator's own task queue. The run
// draws into a copy of the display's picture and hands the columns it drew
// over (PictureHandOver), so that the display may paint while it draws.
class SpectrogramCalculator : public AudioCalculator {
public:
    SpectrogramCalculator(std::shared_ptr<AudioDisplaySource> source, const SpectrogramSettings& settings,
                          bool singleLane);
    ~SpectrogramCalculator() override;

    // A block of another size than the record is ignored.
    void ApplySettings(const std::vector<uint8_t>& settings, bool* recomputeAll, bool* redrawAll) override;
    SampleRange ScrollDrawRange(const SampleRange& oldVisible, const SampleRange& newVisible,
                                const std::shared_ptr<DIBits>& picture) override;
    int Compute(const std::shared_ptr<DIBits>& picture) override;

    // Set on the job's thread when the cache could not be allocated; the display
    // takes it (any thread) to tell the user, since the worker shows no box.
    bool TakeAllocationFailure() { return allocationFailed.exchange(false, std::memory_order_relaxed); }

    // For the display and tests; the job's thread.
    const SpectrogramSettings& GetApplied() const { return applied; }
    bool IsTooLarge() const { return tooLarge; }
    int GetAnalysisLength() const { return analysisLength; }
    int GetFftSize() const { return fftSize; }
    int GetBinCount() const { return binCount; }
    int GetHop() const { return hop; }
    const std::vector<std::vector<double>>& GetWindows() const { return windows; }
    value_range<int64_t> GetValidColumns() const { return validColumns; }
    int64_t GetRingFirst() const { return ringFirst; }
    int64_t GetRingLast() const { return ringLast; }
    // Channel c's cache column k (binCount indices); null outside the ring.
    const uint8_t* CacheColumn(int channel, int64_t column) const;
    int64_t TotalColumns() const;
    value_range<int64_t> VisibleColumns() const;
    value_range<int64_t> NeededColumns() const;
    double ColumnAtPixel(double x) const;

    // The power of a full-scale sine, as a colour index: 254 x (10 log10(p) +
    // normalisationDb - dbLow) / (dbHigh - dbLow), clamped, NaN -> 254.
    uint8_t Quantise(double power, double normalisationDb) const;
    // The same with the scale (s x 10 / ln 10) and offset worked out once a column.
    static uint8_t QuantiseScaled(double power, double scale, double offset);
    // QuantiseScaled of |X|^2 for each of bins interleaved complex values into
    // out, byte for byte the same; logs is scratch of bins values.
    static void QuantiseSpectrum(const double* spectrum, int bins, double scale, double offset, double* logs,
                                 uint8_t* out);

    static const char* const kSizeNames[12];
    static const char* const kPaddingNames[8];
    static const char* const kOverlapNames[8];
    static const char* const kWindowNames[12];
    static const char* const kColourMapNames[8];
    static const char* const kOutOfMemoryText;
    static const char* const kOutOfMemoryCaption;

protected:
    virtual int ComputeColumns(const std::shared_ptr<DIBits>& picture);
    // Regular analysis calls this on the task queue's threads, several at once.
    virtual void OnSpectrum(const double* spectrum, int valueCount, int64_t samplePosition);
    virtual void OnPowerColumn(const float* powers, int valueCount, int64_t samplePosition);

private:
    bool IsSparse() const { return applied.algorithm == SpectrogramSettings::kAdaptivelySparse; }
    bool IsMulti() const { return applied.algorithm == SpectrogramSettings::kMultiResolution || IsSparse(); }
    void DeriveParameters();
    bool MemoryCheck() const;
    void RebuildColourTable();
    void ConfigureAnalysis();
    void BuildWindows();
    // Memory check, then configuration and windows as marked; sets tooLarge.
    void Reconfigure(bool configure, bool build);
    void Compare(const SpectrogramSettings& from, const SpectrogramSettings& to, bool* recompute, bool* redraw,
                 bool* configure, bool* build, bool* colours, bool* anyButDrawMode) const;
    // Chooses size, padding and overlap from the zoom; true when applied changed.
    bool ChooseResolution(const std::shared_ptr<DIBits>& picture);
    bool ViewTooLong() const;
    void ClearPicture(const std::shared_ptr<DIBits>& picture);

    // Column analysis: a run over the columns a range needs, each column read, analysed as the
    // algorithm asks, stored in the cache and drawn at the draw points.
    struct ColumnRun;
    struct ColumnTarget;
    int ColumnLoop(const SampleRange& range, const std::shared_ptr<DIBits>& picture);
    int Latency() const;
    // The scale and offset that turn a frame's powers into colour indices (QuantiseScaled).
    std::pair<double, double> IndexScale(int frameLength) const;
    // The run's columns, its pixels (nextPixel, lastPixel) and its buffers; the reassignment
    // and sparse state emptied.
    ColumnRun StartColumnRun(const SampleRange& range, const std::shared_ptr<DIBits>& picture);
    void ReadSamples(ColumnRun& run, int64_t position, int offset, int64_t count);
    // The column's frame: read whole at the run's first column, then moved on a hop.
    void ReadFrame(ColumnRun& run, int64_t column);
    // Blocked runs: the block holding the column analysed; false when the column was not done.
    bool AnalyseAhead(ColumnRun& run, int64_t column);
    void StoreBlockColumn(ColumnRun& run, int64_t column, const ColumnTarget& to);
    void AnalyseRegular(ColumnRun& run, const ColumnTarget& to);
    void FeedReassignment(ColumnRun& run, int row, int offset);
    // One resolution with reassignment.
    void AnalyseReassigned(ColumnRun& run, int64_t column, const ColumnTarget& to);
    // The four resolutions' power rows, reassigned or transformed.
    void AnalyseResolutions(ColumnRun& run, int64_t column);
    // The four rows into the cache: blended by frequency, or through the sparse weights.
    void StoreResolutions(ColumnRun& run, int64_t column, const ColumnTarget& to);
    // The columns known once the column is in.
    void GrowValidColumns(const ColumnRun& run, int64_t column);
    // Regular analysis of block.count columns from block.first, shared out over
    // the task queue: each column's indices per channel, and whether it was done
    // (a stop leaves the rest undone).
    struct ColumnBlock {
        int64_t first = 0;
        int count = 0;
        std::vector<std::vector<double>> samples;
        std::vector<uint8_t> indices;
        std::vector<uint8_t> done;
        std::vector<std::vector<double>> scratch;
    };
    // False when the source could not be read.
    bool AnalyseBlock(ColumnBlock& block, double scale, double offset);
    // The columns a block spans: at most a draw point's worth, and samples in bounds.
    int BlockColumns() const;
    void MoveRing(int64_t column, int64_t margin);
    bool WorthSharing(int64_t values) const;
    void RunChannels(int count, const std::function<void(int)>& task);
    // Writes index into channel c's (or, single-lane, channel 0's) cache cell.
    void Store(int channel, uint8_t* cell, uint8_t index) const;
    uint8_t* CacheCell(int channel, int64_t cacheColumn) const;
    void QuantiseColumn(int channel, const float* powers, double normalisationDb, int64_t cacheColumn);
    void BlendBands(int channel, const std::array<const float*, 4>& rows, int64_t cacheColumn);
    // Adaptively sparse: sizes the rings and band buffers; empties them.
    void SizeSparse(int channels);
    void ResetSparse();
    // Channel c's four power rows into its ring and their band sums into the
    // running totals; with weigh, the band weights of the delayed column and
    // their spread over the bins.
    void SparseBands(int channel, const float* rows, bool weigh);
    // The delayed column's index per bin, blended from the four resolutions.
    void SparseIndices(int channel, int64_t cacheColumn);

    // Compute's work, drawn into the run's own copy of the picture.
    int ComputeInto(const std::shared_ptr<DIBits>& picture);
    // Hands the columns drawn so far over to the display, then reports them.
    bool ReportDrawn(float percent, int columns);

    // Drawing.
    int DrawColumns(const std::shared_ptr<DIBits>& picture, int* firstPixel, int lastPixelToDraw,
                    int64_t lastReadyColumn);
    struct DrawPass;
    // Lane's (single lane: the only) cache column, ring-relative.
    const uint8_t* LaneColumn(int lane, int64_t column) const;
    // The rows of lane the row tables cover.
    int LaneRowCount(int lane, int rows) const;
    // The interpolated indices kept for lane's row, one per picture column.
    uint8_t* DrawnRow(const DrawPass& pass, int lane, int row);
    // Each picture column from the nearest cache column; from x on, up to the pass's last.
    int DrawNearest(const std::shared_ptr<DIBits>& picture, const DrawPass& pass, int x);
    // Interpolated between cache columns and bins, in batches from x on.
    int DrawInterpolated(const std::shared_ptr<DIBits>& picture, DrawPass& pass, int x);
    // The spans of the batch from picture column next; its length, cut short (ended) where the
    // cache is not ready.
    int PlanBatch(DrawPass& pass, int next, bool& ended) const;
    // A batch drawn before is painted from its kept indices; the others go into pieces.
    void QueueBatch(const std::shared_ptr<DIBits>& picture, DrawPass& pass, int next, int batch);
    // False when a stop was asked for.
    bool DrawPieces(const std::shared_ptr<DIBits>& picture, DrawPass& pass);
    void FillSilence(const std::shared_ptr<DIBits>& picture, const DrawPass& pass);
    int DrawDirect(const std::shared_ptr<DIBits>& picture);
    // Forgets the drawn indices when the picture's geometry or row tables changed.
    void MatchDrawnGeometry(int width, int lanes);
    void BuildRowTables();
    int LaneCount() const;
    int FinishDrawProgress(const std::shared_ptr<DIBits>& picture, bool allReady);
    // The largest index of one row span within a single column.
    uint8_t SpanPeak(const uint8_t* column, int row) const;

    SpectrogramSettings applied;
    SpectrogramSettings requested;
    MagScale magScale;
    std::array<uint32_t, 255> colourTable {};
    float dbLow = -120.0f;
    float dbHigh = 0.0f;
    std::vector<std::vector<uint8_t>> cache;
    int64_t ringFirst = 1;
    int64_t ringLast = 0;
    value_range<int64_t> validColumns {1, 0};
    std::vector<std::shared_ptr<DSP::FFTImpl<double>>> fftStates;
    // A set of channels' FFTs for each piece of a shared column block.
    std::vector<std::unique_ptr<DSP::FFTImpl<double>>> blockFfts;
    std::vector<std::vector<double>> windows;
    bool tooLarge = false;
    // Configuration and windows a failed memory check or allocation left undone.
    bool pendingConfigure = false;
    bool pendingBuild = false;
    std::vector<DSP::Reassignment> reassignments;
    int sparseLatency = 0;
    int sparseSpan = 0;
    std::unique_ptr<DSP::Transience> transience;
    // Per channel: the power rows of the last sparseLatency + 1 columns (four
    // resolutions a column), the band sums (L1, L2) of the last sparseSpan
    // columns with their running totals, the band weights and the bin weights.
    std::vector<std::vector<float>> sparseRows;
    std::vector<std::vector<double>> sparseSums;
    std::vector<std::vector<double>> sparseTotals;
    std::vector<std::vector<float>> sparseBandWeights;
    std::vector<std::vector<float>> sparseBinWeights;
    // Columns analysed since the run began.
    int64_t sparseColumn = 0;
    // Drawing row tables: nearest bins, spans as fractions and their integer parts.
    std::vector<int> rowBins;
    std::vector<double> rowLow, rowHigh;
    std::vector<int> rowLowBin, rowHighBin;
    // The colour indices the interpolating drawing last gave, by lane row and
    // picture column, with what each column was drawn from: a redraw over the
    // same cache and geometry (a colour change) looks them up instead of
    // interpolating again. Any write to the cache moves cacheGeneration on.
    struct DrawnGeometry {
        int width = 0, rows = 0, bins = 0;
        std::vector<value_range<int>> lanes;
        std::vector<int> lowBins, highBins;
        std::vector<double> low, high;
        bool operator==(const DrawnGeometry&) const = default;
    };
    struct DrawnColumn {
        SpectrogramColumnSpan span;
        uint64_t generation = 0;
        bool valid = false;
    };
    DrawnGeometry drawnGeometry;
    std::vector<DrawnColumn> drawnColumns;
    std::vector<uint8_t> drawnIndices;
    uint64_t cacheGeneration = 0;
    int64_t renderedColumn = -1;
    int nextPixel = -1;
    int lastPixel = -1;
    std::unique_ptr<Util::TaskQueue> taskQueue;
    std::atomic<bool> allocationFailed {false};
    PictureHandOver handOver {PictureLock()};

    // Derived from applied.
    int analysisLength = 0;
    int fftSize = 0;
    int binCount = 0;
    int hop = 1;
};

} // namespace UI
