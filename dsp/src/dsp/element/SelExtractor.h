#pragma once

#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/OversampledFilterbank.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/selection/PolygonBag.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {

class Region;

namespace SelExtractor {

// Analysis window in seconds for a selection spanning spanFrames: a tenth of the
// span, 50 ms for spans over half a second, never fewer than 8 frames. Any thread.
float WindowSecondsFor(uint64_t spanFrames, uint32_t sampleRate);

// One analysis frame: x is its centre in frames from the buffer start (negative for
// the first frames), spans the frequency ranges in Hz that the selection covers
// there, ascending, disjoint and within 0 .. rate / 2. A column of the selection's
// column scan, so that the span mask takes it as it is.
using FrameSpans = Math::PolygonBag::Column;

// What the extractor masks each analysis frame with, computed once from a region in
// buffer coordinates (frames, Hz) and shared read-only afterwards. Spans come from
// outside data (presets, clipboard, host chunks), so they are clamped to 0 .. rate /
// 2, empty and non-finite ones are dropped and touching or overlapping ones merged.
// Built on the rendering thread; allocates. A null region counts as empty.
class SelExtractorData {
public:
    // std::invalid_argument for a sample rate of 0.
    SelExtractorData(const std::shared_ptr<const Region>& region, uint64_t bufferLength, uint32_t sampleRate,
                     float edgeWidth);
    virtual ~SelExtractorData();

    // The selection's time extent in frames; 0 for an empty region.
    uint64_t spanFrames = 0;
    // One record per analysis frame of the buffer, in time order.
    std::vector<FrameSpans> frames;
    // Soft edge width of the mask in mels.
    float edgeWidth = 0.0f;
};

// The element that renders a selection: short-time analysis with a Blackman window,
// overlap 8 and N = the window's FFT size, each frame's spectrum masked with that
// frame's spans, overlap-add resynthesis. Runs offline on the thread that renders a
// pool (a worker, or the editor's thread when a sample is loaded or pasted), over the
// buffer from its first frame, in order; the latency is N frames. Every buffer is
// sized at construction, so processing allocates nothing.
class SelExtractor : public ElementDispatcher {
public:
    static constexpr int kOverlap = 8;
    static constexpr float kWindowBlackman = -2.0f;

    // channelFormat 1 stereo, 0 mono. std::invalid_argument for null data. Allocates.
    SelExtractor(ElementHost* host, uint32_t sampleRate, uint32_t channelFormat,
                 std::shared_ptr<const SelExtractorData> data);
    ~SelExtractor() override;

    // N frames. Any thread.
    int32_t ComputeLatency();

    int32_t GetFFTSize() const { return filterbank_.GetFFTSize(); }
    int32_t GetHopSize() const { return filterbank_.GetHopSize(); }
    uint64_t GetFramesProcessed() const { return framesProcessed_; }
    uint32_t GetHopsProcessed() const { return hopsProcessed_; }

protected:
    int32_t OnGetLatency(int32_t side) override;
    // Back to the state after construction: counters 0, silence everywhere and the
    // output primed with one hop of silence again.
    void OnReset() override;
    // In place; blocks longer than the largest block are taken in pieces.
    void ProcessAudio(uint32_t frames, float** channels) override;

private:
    void ProcessPiece(uint32_t frames, float** channels, uint32_t offset);

    OversampledFilterbank filterbank_;
    DataTail spectra_;
    // One hop's spectra within spectra_, per channel.
    std::vector<float*> frameSpectra_;
    DataTail input_;
    DataTail output_;
    std::shared_ptr<const SelExtractorData> data_;
    uint64_t framesProcessed_ = 0;
    uint32_t hopsProcessed_ = 0;
    uint32_t hop_ = 0;
    uint32_t largestPiece_ = 0;
    static constexpr uint32_t kMaxHopsPerCall = 4;
    uint32_t hopsPerCall_ = 1;
    // Floats from one hop's spectrum to the next within a channel of spectra_.
    uint32_t frameStride_ = 0;
};

} // namespace SelExtractor
} // namespace DSP
