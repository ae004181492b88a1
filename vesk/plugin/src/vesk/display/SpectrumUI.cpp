/*
 * Paints a live spectrum panel and works out whether a new batch of results would change any pixel
 * of it. OnResults copies the newest result into a_, b_ and c_ and asks for a repaint if needed;
 * Draw then turns those values into a curve, a filled curve, a hybrid of mid and side, or bands.
 * Both rely on the column tables, which UpdateLayout rebuilds from the width, sample rate, FFT
 * size and spectrum type, starting the peaks afresh. Peaks age during painting, and the flags
 * HoldPeak sets there keep OnResults repainting while a visible peak falls.
 */
#include "vesk/display/SpectrumUI.h"

#include "vesk/meter/MeterDb.h"

#include "plugincore/Plugin.h"
#include "plugincore/editor/DSPFrame.h"

#include "kvbase/util/params/BoolParam.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

using Element = DSP::Meter::SpectrumMeter::Spectrum;

constexpr const char* kFillLightly = "Draw Band Fill Lightly";
constexpr uint32_t kHybridColor = 0xFF00FFFFu;
// Indexed by the peak hold parameter and compared with sums of tick counts. The closing 0 makes
// HoldPeak keep a peak until the level passes it or the peaks are reset.
constexpr unsigned kHoldTimes[] = {5, 250, 500, 1000, 5000, 0};

uint32_t WithAlpha(int alpha, uint32_t color)
{
    return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | (color & 0xFFFFFFu);
}

// Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. The result must fit an
// int, so callers limit their rows to a million either way first.
int RoundHalfAway(double x)
{
    return int(x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

} // namespace

// A scale passed in is borrowed and must outlive the panel; for a missing one the panel makes and
// owns a default. The element may be null as well.
SpectrumUI::SpectrumUI(Frame* frame, Window* parent, const String& name, float sampleRate, Element* element,
                       FreqScale* freqScale, MagScale* magScale)
    : Window(frame, parent, name), MeterUI(this, element != nullptr ? element->GetResultsDelegate().get() : nullptr, 0,
                                           String("Spectral Data"), 0, nullptr, nullptr, nullptr, nullptr),
      element_(element), sampleRate_(sampleRate)
{
    colors_.fill(0xFFBBBBBBu);
    AddProperty<bool>(kFillLightly, PropertyType::kBool, false);
    fillLightlyConnection_ = ConnectChanged(kFillLightly, [this] {
        const checked_value<bool> on = GetProperty<bool>(kFillLightly);
        drawBandFillLightly_ = on.IsValid() && on.Value();
    });
    drawBandFillLightly_ = GetProperty<bool>(kFillLightly).IsValid() && GetProperty<bool>(kFillLightly).Value();
    freq_ = freqScale;
    if (freq_ == nullptr) {
        ownedFreq_ = std::make_unique<FreqScale>("Freq Scale", false);
        freq_ = ownedFreq_.get();
        freq_->laneCount = 1;
        freq_->SetLimits(20.0f, 20000.0f);
        freq_->SetRange({20.0f, 20000.0f});
        freq_->SetScaleType(FreqScale::kLog);
    }
    mag_ = magScale;
    if (mag_ == nullptr) {
        ownedMag_ = std::make_unique<MagScale>("Mag Scale");
        mag_ = ownedMag_.get();
        mag_->SetRange({-120.0f, 0.0f}, false, true);
    }
    a_.assign(kMaxValues, 0.0f);
    b_.assign(kMaxValues, 0.0f);
    c_.assign(kMaxValues, 0.0f);
    SetBounds(GetBounds().left, GetBounds().top, 200, 75);
    Listen();
    strongAlpha_ = 200;
    lightAlpha_ = 80;
    if (element_ != nullptr)
        element_->SetEnabled(true);
}

SpectrumUI::~SpectrumUI()
{
    // Without this the element would go on analysing for a panel that is gone.
    if (registered_ && element_ != nullptr)
        element_->RemoveAnalyzerListener(registeredIndex_);
    if (extraIndex_ && element_ != nullptr)
        element_->RemoveAnalyzerListener(*extraIndex_);
}

void SpectrumUI::Listen()
{
    if (element_ == nullptr)
        return;
    // The stereo modes draw from two sequences, which the element fills only for analyzers that
    // have listeners: mode 6 mid and side, mode 5 left (the primary) and right.
    const uint32_t mode = EnumParam(Element::kDisplayMode);
    const unsigned primary = mode == 5 ? Element::kLeft : Element::kMid;
    const std::optional<unsigned> extra = mode == 6   ? std::optional<unsigned>(Element::kSide)
                                          : mode == 5 ? std::optional<unsigned>(Element::kRight)
                                                      : std::nullopt;
    if (registered_ && registeredIndex_ == primary && extraIndex_ == extra)
        return;
    // New listeners are added before the old ones go, so an analyzer needed before and after keeps
    // one throughout: from mode 6 to 0, mid gets a second listener and then loses the first.
    // Relies on the element counting them.
    element_->AddAnalyzerListener(primary);
    if (extra)
        element_->AddAnalyzerListener(*extra);
    if (registered_)
        element_->RemoveAnalyzerListener(registeredIndex_);
    if (extraIndex_)
        element_->RemoveAnalyzerListener(*extraIndex_);
    registeredIndex_ = primary;
    extraIndex_ = extra;
    registered_ = true;
}

uint32_t SpectrumUI::EnumParam(uint32_t index) const
{
    return element_ != nullptr ? element_->GetEnumParamValue(1, index) : 0;
}

bool SpectrumUI::BoolParam(uint32_t index) const
{
    return element_ != nullptr && element_->GetBoolParamValue(1, index);
}

void SpectrumUI::SetFill(bool on)
{
    if (element_ == nullptr)
        return;
    // A change of its own, unless the user is already changing the parameter.
    if (Controller::BoolParam* fill = element_->GetBoolController("Spectrum Fill"))
        fill->SetValueWithGrab(on);
}

void SpectrumUI::OnShow()
{
    if (element_ != nullptr)
        element_->SetEnabled(true);
}

// Frequency runs across the panel, so the frequency scale's height is the panel's width. An empty
// size leaves scales and tables as they were.
void SpectrumUI::OnBoundsChanged()
{
    if (Width() <= 0 || Height() <= 0)
        return;
    freq_->SetHeight(Width());
    mag_->SetLevels(Height());
    UpdateLayout();
}

void SpectrumUI::OnPaletteChanged()
{
    strongAlpha_ = 200;
    lightAlpha_ = 80;
}

bool SpectrumUI::OnMouseMove(const MouseEvent& event)
{
    mouseMoved(event.position, event.modifiers.Bits());
    return false;
}

void SpectrumUI::Clear()
{
    std::fill(a_.begin(), a_.end(), 0.0f);
    std::fill(b_.begin(), b_.end(), 0.0f);
    Invalidate();
}

void SpectrumUI::OnDelegatesChanged(std::vector<Delegate*> delegates)
{
    if (!delegates.empty() && delegates[0] != nullptr && delegates[0]->GetHolder() != nullptr) {
        const float rate = delegates[0]->GetHolder()->GetSampleRate();
        if (rate != sampleRate_) {
            sampleRate_ = rate;
            UpdateLayout();
        }
    }
    Listen();
}

// Takes the last result of a batch and passes over the earlier ones. The order matters: fftSize_
// is compared before it is stored, and stored before UpdateLayout, which needs it for
// BinFrequency.
void SpectrumUI::OnResults(const Batch& results, checked_value<unsigned>)
{
    if (!registered_ || results.empty())
        return;
    Listen(); // follows the display mode
    if (auto* frame = dynamic_cast<DSPFrame*>(GetFrame()); frame != nullptr && frame->GetInstance() != nullptr) {
        // With the audio stopped two more batches are taken and the following ones dropped: quiet_
        // goes from 0 to 1 to 2, and the third batch returns here. Running audio starts the count
        // again.
        if (!frame->GetInstance()->IsAudioRunning()) {
            if (quiet_ == 2)
                return;
            ++quiet_;
        } else {
            quiet_ = 0;
        }
    }
    const Result& result = *results.back();
    const unsigned n = std::min<unsigned>(result.fftSize / 2 + 1, unsigned(kMaxValues));
    const std::vector<float>* sequences[] = {&result.mid, &result.side, &result.left, &result.right};
    // The same values over peaks at rest would paint the same pixels: a silent input's batches
    // then cost no repaint.
    bool changed = (peakFalling_ && peakShown_) || result.fftSize != fftSize_;
    bool valuesChanged = false;
    // An element with fewer analyzers leaves sequences empty: copy what is there, zeros after.
    const auto copy = [n, &valuesChanged](const std::vector<float>& from, std::vector<float>& to) {
        const size_t have = std::min<size_t>(n, from.size());
        // The size test comes before the comparison: std::equal would read past the end of a
        // shorter target.
        valuesChanged = valuesChanged || to.size() != n ||
                        !std::equal(from.begin(), from.begin() + long(have), to.begin()) ||
                        std::any_of(to.begin() + long(have), to.end(), [](float v) { return v != 0.0f; });
        to.resize(n);
        std::copy_n(from.begin(), have, to.begin());
        std::fill(to.begin() + long(have), to.end(), 0.0f);
    };
    copy(*sequences[std::min(registeredIndex_, 3u)], a_);
    fftSize_ = result.fftSize;
    const uint32_t mode = EnumParam(Element::kDisplayMode);
    if (element_ != nullptr && mode == 6) {
        copy(result.side, b_);
    } else if (element_ != nullptr && mode == 5) {
        copy(result.right, b_);
        c_.resize(n);
        // The louder side of each bin, which DrawSpectrum draws for mode 5. It needs no comparison
        // of its own, as it follows from a_ and b_, which copy has compared.
        for (unsigned i = 0; i < n; ++i)
            c_[i] = std::max(a_[i], b_[i]);
    }
    const unsigned type = EnumParam(Element::kSpectrumType);
    if ((result.valueCount != 0 && result.valueCount != valueCount_) || type != spectrumType_) {
        valueCount_ = result.valueCount;
        spectrumType_ = type;
        UpdateLayout();
        changed = true;
    }
    // A silent input's noise floor moves from batch to batch far below the view.
    const bool below = CurveBelowView(mode == 5 ? c_ : a_, mode);
    // Values that moved below the view need no paint if the last batch was there as well. A curve
    // just gone below still needs one, to remove what is on screen.
    changed = changed || (valuesChanged && !(below && curveBelow_));
    curveBelow_ = below;
    const std::array<uint32_t, 4> look {mode, uint32_t(BoolParam(Element::kFill)), EnumParam(Element::kPeakHoldTime),
                                        uint32_t(BoolParam(Element::kShowPeakHold))};
    if (changed || look != drawnLook_)
        Invalidate();
    else // as the skipped paint would have: a peak's hold starts counting from here
        lastTick_ = Native::PlatformSupportFactory::Instance().GetTickCount();
    drawnLook_ = look;
}

bool SpectrumUI::CurveBelowView(const std::vector<float>& values, uint32_t mode) const
{
    // The bands and the hybrid display place their values otherwise.
    if (spectrumType_ != Element::kLinear || (element_ != nullptr && mode == 6) || values.empty())
        return false;
    // Rows fall as levels do: the loudest value's row is the highest.
    float loudest = values.front();
    for (const float v : values) {
        // std::max keeps loudest when compared with a NaN, which would hide it, so it is caught
        // here and the curve counts as visible.
        if (std::isnan(v))
            return false;
        loudest = std::max(loudest, v);
    }
    return RowOf(loudest) >= float(Height() + kPeakMargin);
}

// At 48000 Hz and an FFT of 4096 the bins are 11.71875 Hz apart. Before a size is known it comes
// from the count, 2049 values giving 4096, and the lower limit of 1 prevents a division by zero.
double SpectrumUI::BinFrequency(unsigned i) const
{
    // Bins lie sr / N apart; the value count (N / 2 + 1) is not the spacing.
    const double n = fftSize_ != 0 ? double(fftSize_) : 2.0 * std::max(1.0, double(valueCount_) - 1.0);
    return double(i) * double(sampleRate_) / n;
}

void SpectrumUI::UpdateLayout()
{
    if (Width() <= 0 || valueCount_ == 0)
        return;
    const int w = LastColumn(), h = Height();
    BuildColumnTables();
    // Twice the height is below the view, so a first curve inside the panel lifts the peaks to its
    // rows at once, without a hold.
    peaks_.assign(size_t(w + kExtraColumns), 2 * h);
    leftPeak_ = rightPeak_ = 2 * h;
    lastTick_ = 0;
    holds_.assign(size_t(w + kExtraColumns), 0);
}

// Gives each value its column and counts how many values share one, which tells RenderCurve where
// to change from joined points to vertical spreads. For bands the table holds edges instead, one
// more than there are bands, and the counts stay 0.
void SpectrumUI::BuildColumnTables()
{
    const int w = LastColumn();
    valueToColumn_.assign(valueCount_, 0);
    columnCounts_.assign(size_t(w + kExtraColumns), 0);
    altColumnCounts_.assign(size_t(w + kExtraColumns), 0);
    if (spectrumType_ != Element::kLinear) {
        const std::span<const float> edges = Element::BandEdges(spectrumType_);
        valueToColumn_.resize(edges.size());
        for (size_t i = 0; i < edges.size(); ++i)
            valueToColumn_[i] = freq_->ValueToPixelRounded(0, edges[i], true).value;
        altValueToColumn_ = valueToColumn_;
        return;
    }
    const value_range<float> range = freq_->GetRange();
    bool beyond = false;
    for (unsigned i = 0; i < valueCount_; ++i) {
        const double f = BinFrequency(i);
        int column;
        bool firstBeyond = false;
        // Values below the range get -1, the first at or past its end w + 1, and later ones w +
        // 22. With a range of 20 to 20000 Hz, a rate of 48000 and an FFT of 4096, bins 0 and 1 get
        // -1, and bin 1707 at about 20003.9 Hz gets w + 1.
        if (f < range.first) {
            column = -1;
        } else if (f >= range.last) {
            firstBeyond = !beyond;
            column = beyond ? w + 22 : w + 1;
            beyond = true;
        } else {
            column = freq_->ValueToPixelRounded(0, f, true).value;
        }
        valueToColumn_[i] = column;
        if (column >= 0 && column <= w + 1 && !firstBeyond) {
            ++columnCounts_[size_t(column)];
            ++altColumnCounts_[size_t(column)];
        }
    }
    altValueToColumn_ = valueToColumn_;
}

void SpectrumUI::ResetPeakHold()
{
    std::fill(peaks_.begin(), peaks_.end(), Height());
    std::fill(holds_.begin(), holds_.end(), 0u);
    leftHold_ = rightHold_ = 0;
    Invalidate();
}

// A level whose row is not finite is asked for again with its decibels limited to a million either
// way. The last limit keeps the row within an int for RoundHalfAway.
float SpectrumUI::RowOf(float level) const
{
    const double db = MeterDb(level);
    double row = mag_->ValueToPixel(db, false);
    if (!std::isfinite(row))
        row = mag_->ValueToPixel(std::clamp(db, -1e6, 1e6), true);
    return float(std::clamp(row, -1e6, 1e6));
}

// Rows grow downward, so a smaller peak is a higher one. A level at or above the peak takes it
// over; under it the hold gathers elapsed time, and past peakHoldTime_ the peak sinks one row per
// paint. With a hold time of 250 and 40 ticks between paints, the hold reaches 280 on the seventh
// paint and the peak moves on the eighth.
void SpectrumUI::HoldPeak(int& peak, unsigned& hold, int row, unsigned elapsed)
{
    if (peak < row) {
        if (peakHoldTime_ != 0 && hold > peakHoldTime_)
            ++peak;
        else
            hold += elapsed;
        // A held peak falls once its time is up: the next batch paints again, whatever its values.
        peakFalling_ = peakFalling_ || peakHoldTime_ != 0;
    } else {
        hold = 0;
        peak = row;
    }
    // Silence's rows lie far below the view: peaks falling out there change no pixel.
    peakShown_ = peakShown_ || peak < Height() + kPeakMargin;
}

void SpectrumUI::Draw(DrawContext& context)
{
    if (drawSpectrum_)
        DrawSpectrum(context);
    Window::Draw(context);
}

void SpectrumUI::DrawSpectrum(DrawContext& context)
{
    if (element_ != nullptr) {
        const uint32_t index = std::min<uint32_t>(EnumParam(Element::kPeakHoldTime), 5);
        if (kHoldTimes[index] != peakHoldTime_) {
            peakHoldTime_ = kHoldTimes[index];
            ResetPeakHold();
        }
    }
    const uint32_t now = Native::PlatformSupportFactory::Instance().GetTickCount();
    // A tick count that has wrapped around gives 0 and not a huge unsigned time.
    const unsigned elapsed = now >= lastTick_ ? now - lastTick_ : 0;
    lastTick_ = now;
    // HoldPeak raises these while painting, so they describe the last paint when OnResults reads
    // them.
    peakFalling_ = peakShown_ = false;
    if (valueToColumn_.empty() || peaks_.empty())
        return;
    if (spectrumType_ != Element::kLinear) {
        DrawBands(context, elapsed, spectrumType_ == Element::kThirdOctave);
        return;
    }
    const uint32_t mode = EnumParam(Element::kDisplayMode);
    if (element_ != nullptr && mode == 6) {
        DrawHybrid(context, elapsed);
        return;
    }
    const std::vector<float>& values = element_ != nullptr && mode == 5 ? c_ : a_;
    if (BoolParam(Element::kFill))
        DrawFilled(context, elapsed, values);
    else
        DrawCurve(context, elapsed, values, valueCount_, std::nullopt);
}

void SpectrumUI::DrawCurve(DrawContext& context, unsigned elapsed, const std::vector<float>& values, unsigned,
                           std::optional<uint32_t> curveColor)
{
    RenderCurve(context, elapsed, values, false, true, true, curveColor, curve_);
}

// Builds the curve in two parts. While a column holds a single value, the points are joined
// directly; from the first shared column on, each column gives its loudest value as a point and,
// if asked for, a faint vertical line down to its quietest. The points stay in curve, where the
// filled and hybrid displays take them up.
void SpectrumUI::RenderCurve(DrawContext& context, unsigned elapsed, const std::vector<float>& values, bool alternate,
                             bool stroke, bool columnLines, std::optional<uint32_t> curveColor, Curve& curve)
{
    // The point lists keep their room from paint to paint.
    curve.xs.clear();
    curve.ys.clear();
    curve.peakXs.clear();
    curve.peakYs.clear();
    const std::vector<int>& toColumn = alternate ? altValueToColumn_ : valueToColumn_;
    const std::vector<unsigned>& counts = alternate ? altColumnCounts_ : columnCounts_;
    if (toColumn.empty() || counts.empty() || toColumn.size() < std::min<size_t>(values.size(), valueCount_))
        return;
    const int w = LastColumn(), h = Height();
    const bool peakLines = BoolParam(Element::kShowPeakHold);
    const uint32_t color = curveColor.value_or(WithAlpha(peakLines ? strongAlpha_ / 2 : strongAlpha_, colors_[0]));
    const uint32_t peakColor = WithAlpha(strongAlpha_, colors_[1]);
    // The second curve of a hybrid paint leaves the peaks alone, or they would age twice per
    // paint.
    const bool updatePeaks = !alternate;
    AGGRenderer renderer("Spectrum renderer", context);
    const auto point = [&](float x, float y) {
        curve.xs.push_back(x + 0.5f);
        curve.ys.push_back(y + 0.5f);
    };
    const auto peakPoint = [&](float x, int peak) {
        curve.peakXs.push_back(x + 0.5f);
        curve.peakYs.push_back(float(peak) + 0.5f);
    };
    const unsigned n = std::min<unsigned>(valueCount_, unsigned(values.size()));
    unsigned i = 0;
    int stopColumn = -1;
    bool started = false;
    for (; i < n; ++i) {
        const int column = toColumn[i];
        if (column == -1)
            continue;
        if (column >= w + kExtraColumns || counts[size_t(column)] > 1) {
            stopColumn = column;
            break;
        }
        const float row = RowOf(values[i]);
        // The value just before the first one in range is placed at its own frequency, so the line
        // enters from outside instead of starting inside the panel. Column -1 has no slot in
        // peaks_, hence leftPeak_.
        if (!started && i > 0) {
            const float x = float(freq_->ValueToPixel(0, BinFrequency(i - 1)));
            const float before = RowOf(values[i - 1]);
            point(x, before);
            if (updatePeaks) {
                HoldPeak(leftPeak_, leftHold_, RoundHalfAway(before), elapsed);
                peakPoint(x, leftPeak_);
            }
        }
        started = true;
        if (column == w + 1) {
            const float x = float(freq_->ValueToPixel(0, BinFrequency(i)));
            point(x, row);
            if (updatePeaks) {
                HoldPeak(rightPeak_, rightHold_, RoundHalfAway(row), elapsed);
                peakPoint(x, rightPeak_);
            }
            continue;
        }
        point(float(column), row);
        if (updatePeaks) {
            HoldPeak(peaks_[size_t(column)], holds_[size_t(column)], RoundHalfAway(row), elapsed);
            peakPoint(float(column), peaks_[size_t(column)]);
        }
    }
    if (stopColumn >= 0 && stopColumn < w + kExtraColumns) {
        const uint32_t lineColor = WithAlpha(int(color >> 24) / 4, color);
        // i goes on from where the first part stopped, which works because the columns rise with
        // i. Values 0.2 and 0.5 in column 300 give a point at the row of 0.5 and a line down to
        // that of 0.2.
        for (int column = stopColumn; column < w + 2 && i < n; ++column) {
            float high = 0.0f, low = 0.0f;
            bool any = false;
            for (; i < n && toColumn[i] <= column; ++i) {
                if (toColumn[i] != column)
                    continue;
                high = any ? std::max(high, values[i]) : values[i];
                low = any ? std::min(low, values[i]) : values[i];
                any = true;
            }
            if (!any)
                break;
            const float top = RowOf(high), bottom = RowOf(low);
            point(float(column), top);
            if (updatePeaks) {
                HoldPeak(peaks_[size_t(column)], holds_[size_t(column)], RoundHalfAway(top), elapsed);
                peakPoint(float(column), peaks_[size_t(column)]);
            }
            // A column's spread is a whole column of pixels: the plain line needs no rasterizer.
            if (columnLines && bottom - top >= 1.0f)
                context.DrawLine({column, RoundHalfAway(top)}, {column, RoundHalfAway(bottom)}, lineColor, false,
                                 lineColor >> 24);
        }
    }
    if (curve.xs.empty())
        point(0.0f, float(h));
    // Runs level past the right edge. point adds 0.5 again, so it is taken off the stored value
    // first.
    point(float(w) + 2.0f, curve.ys.back() - 0.5f);
    if (!curve.peakXs.empty())
        peakPoint(float(w) + 2.0f, RoundHalfAway(curve.peakYs.back() - 0.5f));
    if (!stroke)
        return;
    if (curve.xs.size() >= 2)
        renderer.StrokePolyline(curve.xs.data(), curve.ys.data(), int(curve.xs.size()), 1.05f, color, 0.75f);
    if (peakLines && !alternate && curve.peakXs.size() >= 2)
        renderer.StrokePolyline(curve.peakXs.data(), curve.peakYs.data(), int(curve.peakXs.size()), 1.05f, peakColor,
                                0.75f);
}

void SpectrumUI::DrawFilled(DrawContext& context, unsigned elapsed, const std::vector<float>& values)
{
    Curve& curve = curve_;
    RenderCurve(context, elapsed, values, false, true, true, std::nullopt, curve);
    if (curve.xs.empty())
        return;
    const int w = LastColumn(), h = Height();
    // Two corners on the bottom edge close the shape, added after the stroke so that they are not
    // outlined. The next RenderCurve clears them with the rest of the list.
    curve.xs.push_back(float(w + 1));
    curve.ys.push_back(float(h));
    curve.xs.push_back(0.0f);
    curve.ys.push_back(float(h));
    AGGRenderer renderer("MiniSpectrum Bands Curve", context);
    const bool peakLines = BoolParam(Element::kShowPeakHold);
    const uint32_t color = WithAlpha(peakLines ? strongAlpha_ / 2 : strongAlpha_, colors_[0]);
    renderer.FillPolygon(curve.xs.data(), curve.ys.data(), int(curve.xs.size()),
                         WithAlpha(int(strongAlpha_ * 0.125), color));
}

// Draws mid as the centre line of a band whose width is the height of side. side is computed
// without being stroked, as just its points are needed.
void SpectrumUI::DrawHybrid(DrawContext& context, unsigned elapsed)
{
    Curve& mid = curve_;
    Curve& side = sideCurve_;
    RenderCurve(context, elapsed, a_, false, true, false, std::nullopt, mid);
    RenderCurve(context, elapsed, b_, true, false, false, std::nullopt, side);
    const size_t n = std::min(mid.xs.size(), side.xs.size());
    if (n <= 1)
        return;
    const float h = float(Height());
    for (size_t k = 0; k < n; ++k) {
        // With a height of 100, mid at row 40 and side at row 70, d is 30: the lower edge lies at
        // 55 and the upper one, mirrored around mid, at 25. A side below the panel gives a band of
        // no width.
        const float d = h - side.ys[k];
        side.ys[k] = d > 0.0f ? mid.ys[k] + d * 0.5f : mid.ys[k];
    }
    std::vector<float> xs, ys;
    xs.reserve(2 * n);
    ys.reserve(2 * n);
    for (size_t k = 0; k < n; ++k) {
        xs.push_back(mid.xs[k]);
        ys.push_back(side.ys[k]);
    }
    // Back from right to left, so that both edges join into one closed outline. The test before
    // the decrement ends the unsigned count after 0.
    for (size_t k = n; k-- > 0;) {
        xs.push_back(mid.xs[k]);
        ys.push_back(2.0f * mid.ys[k] - side.ys[k]);
    }
    AGGRenderer renderer("MiniSpectrum Bands Curve", context);
    renderer.FillPolygon(xs.data(), ys.data(), int(xs.size()), WithAlpha(0x19, kHybridColor));
    renderer.StrokePolyline(xs.data(), ys.data(), int(xs.size()), 1.05f, WithAlpha(lightAlpha_, kHybridColor), 0.8f);
    renderer.StrokePolyline(mid.xs.data(), mid.ys.data(), int(n), 2.0f, WithAlpha(strongAlpha_, kHybridColor), 0.9f);
}

// Draws one box per band between neighbouring edges. peaks_ and holds_ are indexed by band here
// and not by column, which works because UpdateLayout resets them when the type changes.
void SpectrumUI::DrawBands(DrawContext& context, unsigned elapsed, bool thirdOctave)
{
    const size_t k = valueToColumn_.size();
    if (k < 2)
        return;
    const int w = LastColumn(), h = Height();
    const uint32_t outline = colors_[thirdOctave ? 2 : 5];
    const uint32_t body = colors_[thirdOctave ? 3 : 6];
    const uint32_t peakColor = colors_[thirdOctave ? 4 : 7];
    const bool peakLines = BoolParam(Element::kShowPeakHold);
    const unsigned faint = unsigned(strongAlpha_ * 0.125);
    for (size_t i = 0; i + 1 < k && i < a_.size() && i < peaks_.size(); ++i) {
        const float v = a_[i];
        // The negated test also catches NaN; silence gets -120 dB instead of the logarithm of 0.
        const double db = !(v > 1e-7f) ? -120.0 : 20.0 * std::log10(double(v));
        const int y = RoundHalfAway(std::clamp(mag_->ValueToPixel(std::min(db, 1e6), true), -1e6, 1e6));
        HoldPeak(peaks_[i], holds_[i], y, elapsed);
        const int left = valueToColumn_[i];
        // Ends one pixel before the next band: edges at 30 and 45 give 30 to 44.
        const int right = std::min(valueToColumn_[i + 1] - 1, w);
        if (left >= w)
            continue;
        if (peakLines && y > peaks_[i])
            context.DrawRect({left, right, peaks_[i], y - 1}, 1, peakColor, faint);
        context.DrawRect({left, right, y, h}, 1, body, drawBandFillLightly_ ? faint : unsigned(lightAlpha_));
        context.DrawRect({left, right, y, h}, 0, outline, unsigned(strongAlpha_));
    }
}

} // namespace UI
