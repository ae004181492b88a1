#pragma once

#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/MeterUI.h"
#include "vesk/meter/SpectrumMeter.h"
#include "vesk/meter/SpectrumMeterResult.h"

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

// The master panel's small spectrum analyser: the newest spectrum of the spectrum meter element
// as an anti-aliased curve over a log-frequency axis (optionally filled, with peak-hold lines),
// as a band around the mid curve for the hybrid stereo mode, or as bars for the band types.
// Peaks move as the window repaints. UI thread only.
class SpectrumUI : public Window, public MeterUI<DSP::Meter::SpectrumMeter::SpectrumMeterResult> {
public:
    using Result = DSP::Meter::SpectrumMeter::SpectrumMeterResult;
    using Element = DSP::Meter::SpectrumMeter::Spectrum;
    static constexpr size_t kMaxValues = 4097;
    // Columns kept past the right edge: the first bin beyond it and the guard after.
    static constexpr int kExtraColumns = 21;

    boost::signals2::signal<void(const Point&, unsigned)> mouseMoved;

    SpectrumUI(Frame* frame, Window* parent, const String& name, float sampleRate, Element* element,
               FreqScale* freqScale, MagScale* magScale);
    ~SpectrumUI() override;

    void Draw(DrawContext& context) override;
    void OnShow() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnMouseMove(const MouseEvent&) override;
    // Zeroes the shown spectra and redraws.
    virtual void Clear();
    // The spectrum without fill: stroked, with column lines.
    virtual void DrawCurve(DrawContext& context, unsigned elapsed, const std::vector<float>& values, unsigned count,
                           std::optional<uint32_t> curveColor);

    void OnDelegatesChanged(std::vector<Delegate*> delegates) override;
    void OnResults(const Batch& results, checked_value<unsigned> index) override;

    // The element's "Spectrum Fill"; nothing without an element.
    void SetFill(bool on);
    // 0 curve, 1 peak line, 2 to 4 the third-octave bars' outline, body and peak, 5 to 7 those of the
    // critical and octave bars.
    void SetSpectrumColor(int index, uint32_t color) { colors_.at(size_t(index)) = color; }

    const std::vector<int>& GetValueColumns() const { return valueToColumn_; }
    const std::vector<int>& GetPeaks() const { return peaks_; }
    const std::vector<float>& GetValues() const { return a_; }
    unsigned GetValueCount() const { return valueCount_; }
    unsigned GetPeakHoldTime() const { return peakHoldTime_; }
    bool IsRegistered() const { return registered_; }
    unsigned GetAnalyzerIndex() const { return registeredIndex_; }
    std::optional<unsigned> GetSecondAnalyzerIndex() const { return extraIndex_; }
    FreqScale* GetFreqScale() const { return freq_; }
    MagScale* GetMagScale() const { return mag_; }
    // The frequency of value i of a linear spectrum.
    double BinFrequency(unsigned i) const;

private:
    struct Curve {
        std::vector<float> xs, ys, peakXs, peakYs;
    };

    void Listen();
    void UpdateLayout();
    void BuildColumnTables();
    void ResetPeakHold();
    void DrawSpectrum(DrawContext& context);
    void DrawBands(DrawContext& context, unsigned elapsed, bool thirdOctave);
    void DrawFilled(DrawContext& context, unsigned elapsed, const std::vector<float>& values);
    void DrawHybrid(DrawContext& context, unsigned elapsed);
    // The curve of the values; the alternate pass uses the alternate tables and leaves the peaks.
    void RenderCurve(DrawContext& context, unsigned elapsed, const std::vector<float>& values, bool alternate,
                     bool stroke, bool columnLines, std::optional<uint32_t> curveColor, Curve& curve);
    float RowOf(float level) const;
    // Whether every value's row lies a stroke's width below the view (the linear curves only).
    bool CurveBelowView(const std::vector<float>& values, uint32_t mode) const;
    void HoldPeak(int& peak, unsigned& hold, int row, unsigned elapsed);
    uint32_t EnumParam(uint32_t index) const;
    bool BoolParam(uint32_t index) const;
    int LastColumn() const { return Width() - 1; }

    unsigned lastTick_ = 0;
    Element* element_;
    float sampleRate_;
    bool drawSpectrum_ = true;
    int strongAlpha_ = 200;
    int lightAlpha_ = 80;
    std::array<uint32_t, 8> colors_;
    FreqScale* freq_ = nullptr;
    MagScale* mag_ = nullptr;
    std::unique_ptr<FreqScale> ownedFreq_;
    std::unique_ptr<MagScale> ownedMag_;
    int leftPeak_ = 0, rightPeak_ = 0;
    unsigned leftHold_ = 0, rightHold_ = 0;
    std::vector<int> valueToColumn_, altValueToColumn_;
    std::vector<unsigned> columnCounts_, altColumnCounts_;
    std::vector<float> a_, b_, c_;
    std::vector<int> peaks_;
    std::vector<unsigned> holds_;
    unsigned peakHoldTime_ = 0;
    unsigned valueCount_ = 0;
    unsigned fftSize_ = 0;
    unsigned spectrumType_ = 0;
    unsigned registeredIndex_ = 0;
    bool registered_ = false;
    // The second analyzer of the stereo display modes.
    std::optional<unsigned> extraIndex_;
    bool drawBandFillLightly_ = false;
    int quiet_ = 0;
    // Whether the last paint left a peak to fall and a peak within reach of the view (a stroke's
    // width below it), and the parameters it was painted with.
    static constexpr int kPeakMargin = 4;
    bool peakFalling_ = true;
    bool peakShown_ = true;
    bool curveBelow_ = false;
    std::array<uint32_t, 4> drawnLook_ {};
    Curve curve_, sideCurve_;
    boost::signals2::scoped_connection fillLightlyConnection_;
};

} // namespace UI
