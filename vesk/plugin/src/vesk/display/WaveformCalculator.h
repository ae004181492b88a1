#pragma once

#include "vesk/display/AudioCalculator.h"
#include "vesk/display/WaveformInterpolator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace UI {

// A waveform display's settings as the updater carries them: these bytes, in
// this order. Flags are bytes (0 or not) so that any stored bytes are a value.
struct WaveformSettings {
    int32_t interpolationOrder = 30;
    uint8_t peakStyle = 0;
    uint8_t fineDetail = 0;
    uint8_t ignoreZeros = 0;
    uint32_t backgroundColour = 0x00000000;
    uint32_t zeroLineColour = 0xFF606060;
    uint32_t pointColour = 0xFFFFFFFF;
    uint32_t topRowColour = 0xFF6EB9FF;
    uint32_t envelopeAboveColour = 0xFFE2F1FF;
    uint32_t envelopeZeroColour = 0xFF6EB9FF;
    uint32_t envelopeBelowColour = 0xFF2664FF;
    uint32_t spareColour = 0xFFF92020;
    uint32_t curveColour = 0xFF6EB9FF;
    uint32_t peakAboveColour = 0xFFFF3232;
    uint32_t peakZeroColour = 0xFFFF1919;
    uint32_t peakBelowColour = 0xFFFF0000;
    uint32_t outlineColour = 0xFF000000;
    uint8_t alphaOverride = 0;
    uint8_t alphaOverrideOn = 0;

    // Orders beyond this would read more samples a point than a redraw can afford.
    static constexpr int32_t kMaxInterpolationOrder = 63;
};
static_assert(std::is_standard_layout_v<WaveformSettings>);
static_assert(offsetof(WaveformSettings, topRowColour) == 20);
static_assert(offsetof(WaveformSettings, outlineColour) == 56);

// The picture of a waveform display: per lane a filled min/max envelope with a
// vertical gradient when zoomed out, an interpolated curve (with sample
// markers from three pixels a sample on) when zoomed in, a zero line and a
// background. Block peaks of the whole source (256 frames a block) are kept
// across runs, so only the data range is read again; a zoomed-out redraw reads
// nothing. Runs on the updater's thread of the job, like its base.
class WaveformCalculator : public AudioCalculator {
public:
    static constexpr unsigned kBlockFrames = 256;
    static constexpr unsigned kChunkBlocks = 128;
    static constexpr unsigned kPhases = 255;

    using Peak = std::pair<float, float>;
    using Point = std::pair<float, float>;

    WaveformCalculator(std::shared_ptr<AudioDisplaySource> source, const WaveformSettings* settings, bool singleLane);
    ~WaveformCalculator() override;

    void ApplySettings(const std::vector<uint8_t>& settings, bool* recomputeAll, bool* redrawAll) override;
    SampleRange ScrollDrawRange(const SampleRange& oldVisible, const SampleRange& newVisible,
                                const std::shared_ptr<DIBits>& picture) override;
    int Compute(const std::shared_ptr<DIBits>& picture) override;

    // The calculator's own amplitude scale, for the product calculator's drawing too.
    virtual double RowToValue(int lane, double row, bool clamp) const
    {
        return AudioCalculator::RowToValue(lane, row, clamp);
    }
    virtual ScaleValue<int> ValueToRowInt(int lane, float value, bool clamp) const
    {
        return AudioCalculator::ValueToRowInt(lane, value, clamp);
    }
    virtual ScaleValue<double> ValueToRow(int lane, float value, bool clamp) const
    {
        return AudioCalculator::ValueToRow(lane, value, clamp);
    }
    virtual int ComputeLevels(const std::shared_ptr<DIBits>& picture);
    virtual int Prepare(int width);
    virtual int Draw(const std::shared_ptr<DIBits>& picture);

    const WaveformSettings& GetSettings() const { return settings; }
    const std::vector<std::vector<Peak>>& GetLevels() const { return levels; }
    const std::vector<std::vector<Peak>>& GetColumnEnvelope() const { return columnEnvelope; }
    const std::vector<std::vector<std::pair<int, float>>>& GetSamplePoints() const { return samplePoints; }
    const std::vector<std::vector<Point>>& GetCurve() const { return curve; }
    int GetMarkerSize() const { return markerSize; }
    float GetFade() const { return fade; }
    const WaveformInterpolator& GetInterpolator() const { return interpolator; }

protected:
    // What the product calculator draws differently: a line of topRowColour on
    // each lane's top row, the outline's colour, and the curve filled down to
    // the lane's bottom.
    struct LaneLook {
        bool topRowLine;
        uint32_t outlineRgb;
        bool filledCurve;
    };
    int DrawLanes(const std::shared_ptr<DIBits>& picture, const LaneLook& look);
    // The envelope's colours: a gradient by row offset from a lane's top (lane 0's rows), and the
    // outlines above and below.
    struct LaneColours {
        std::vector<uint32_t> gradient;
        int rows = 0;
        uint32_t upperOutline = 0;
        uint32_t lowerOutline = 0;
        uint32_t At(int offset) const
        {
            return rows > 0 ? gradient[static_cast<size_t>(std::clamp(offset, 0, rows - 1))] : 0u;
        }
    };
    LaneColours MakeLaneColours(const LaneLook& look) const;
    // The picture columns a draw covers: all of them while samples are fewer than columns, else
    // those the ranges to draw reach; false when they reach none.
    bool RedrawColumns(int width, int& left, int& right) const;
    // The envelope of the lane's columns, spans that always touch, with their outline.
    void DrawEnvelope(DIBits& image, int lane, value_range<int> rows, int left, int right, const LaneColours& colours);
    // The interpolated curve, filled down to the lane's bottom with look.filledCurve.
    void DrawCurve(DIBits& image, int lane, value_range<int> rows, int left, int right, const LaneLook& look) const;
    void DrawSamplePoints(DIBits& image, int lane, value_range<int> rows, int left, int right) const;

    int LaneCount() const;

    WaveformSettings settings;
    std::vector<std::vector<Peak>> levels;
    std::vector<std::vector<Peak>> columnEnvelope;
    std::vector<std::vector<std::pair<int, float>>> samplePoints;
    int markerSize = 0;
    std::vector<std::vector<Point>> curve;
    float envelopeAlpha = 255.0f;
    float fade = 0.0f;
    WaveformInterpolator interpolator;

private:
    // One picture column's envelope span as DrawEnvelope places it: its rows' ends (top and
    // bottom, with the fractions ft and fb), whether it is drawn and whether it joins the span
    // before it.
    struct EnvelopeSpan {
        int top = 0, bottom = 0;
        double ft = 0.0, fb = 0.0;
        bool drawn = false, joined = false;
    };
    // DrawEnvelope's scratch, kept so that a redraw allocates nothing: a span per redrawn
    // column and the rows each fills.
    std::vector<EnvelopeSpan> envelopeSpans;
    std::vector<int> fillFrom, fillTo;
    // Prepare's reads while zoomed in, kept for the same reason: the visible frames as the source
    // gives them, and one lane's samples with the interpolator's margins.
    std::vector<float> interleavedScratch;
    std::vector<float> laneScratch;
};

} // namespace UI
