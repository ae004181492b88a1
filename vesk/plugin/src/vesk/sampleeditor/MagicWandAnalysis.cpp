/*
 * Finds partials in the spectrum and turns them into selection polygons. Each action opens the
 * pool sample, picks an FFT length from a reference frequency, transforms a row of frames and
 * splits each spectrum into peaks with their regions. Dynamic programming then links one peak per
 * frame into a track, whose region widths give the outline. One action traces a single partial
 * from a click, falling back to the bright blob around it; the other follows the harmonics of a
 * selected fundamental. The spectra live in a local Analysis that must be opened, given a
 * reference and configured in that order.
 */
#include "vesk/sampleeditor/MagicWandAnalysis.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

#include "dsp/blocks/DynProg.h"
#include "dsp/blocks/FFTImpl.h"
#include "dsp/blocks/IntegerMath.h"
#include "dsp/blocks/RaisedCosineSmooth.h"
#include "dsp/blocks/WindowFunctions.h"
#include "dsp/selection/PolygonBagColumnScanner.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/vecmath/MathUtil.h"
#include "zoriduz/audio/Clip.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace UI {

namespace {

using Bag = Math::PolygonBag;

// The wand's mel scale; the span mask uses another.
constexpr double kMelFactor = 1127.01048;

// Path costs are judged on this scale, where equal steps are closer to equal intervals than in
// hertz: 700 Hz gives 1127.01048 * ln 2, about 781. The guard keeps the logarithm away from 0.
double Mel(double f)
{
    const double a = 1.0 + f / 700.0;
    if (std::fabs(a) < 1e-36)
        return -1e35;
    return kMelFactor * std::log(a);
}

// The inverse of Mel. A value of 0 gives 0 Hz, which PeakOfNode takes as no peak.
double MelToHz(double m)
{
    return 700.0 * (std::exp(m / kMelFactor) - 1.0);
}

// Nearest integer, exact halves to even.
int64_t Nearest(double x)
{
    return static_cast<int64_t>(std::nearbyint(x));
}

// Nearest integer, exact halves away from zero.
int64_t RoundAway(double x)
{
    return static_cast<int64_t>(std::round(x));
}

// The fifth root flattens the range of energies, so one loud peak can't outweigh the rest of a
// path: an energy of 32 counts as 2.
double Bonus(double energy)
{
    return std::pow(energy, 0.2);
}

// 0 up to a fourth root of 1.1, 1 from top on, linear between.
double Ramp(double prominence, double top)
{
    // For a prominence of 16 the root is 2, so a top of 3 gives 0.9 / 1.9, about 0.47, and a top
    // of 2 gives 1.
    const double q = std::pow(prominence, 0.25);
    if (q <= 1.1)
        return 0.0;
    if (q >= top)
        return 1.0;
    return (q - 1.1) / (top - 1.1);
}

double Salience(double prominence)
{
    return Ramp(prominence, 3.0);
}

// Reaches 1 at a root of 2, sooner than Salience does. It decides whether a partial is present,
// while Salience weighs the candidates of a path.
double Strength(double prominence)
{
    return Ramp(prominence, 2.0);
}

// Rows of one value per bin or per peak, one row per analysed frame.
template <typename T> class Table {
public:
    // Resets each value to zero as well as setting the size; AnalysePeaks counts on that for the
    // owner table.
    void Configure(std::size_t rows, std::size_t columns)
    {
        columns_ = columns;
        values_.assign(rows * columns, T());
    }
    T* Row(std::size_t row) { return values_.data() + row * columns_; }
    const T* Row(std::size_t row) const { return values_.data() + row * columns_; }

private:
    std::vector<T> values_;
    std::size_t columns_ = 0;
};

// Walks along the low edge forwards and back along the high edge, then repeats the first point to
// close the loop: three frames give seven points. The three vectors must have equal lengths.
std::vector<Math::FloatPoint> Outline(const std::vector<double>& x, const std::vector<double>& low,
                                      const std::vector<double>& high)
{
    std::vector<Math::FloatPoint> loop;
    for (std::size_t i = 0; i < x.size(); ++i)
        loop.push_back({x[i], low[i]});
    for (std::size_t i = x.size(); i-- > 0;)
        loop.push_back({x[i], high[i]});
    if (!loop.empty())
        loop.push_back(loop.front());
    return loop;
}

// Smooths into a second buffer and swaps it in.
void Smooth(std::vector<float>& values, int halfWidth)
{
    std::vector<float> out(values.size());
    Math::RaisedCosineSmooth(values.data(), out.data(), static_cast<int>(values.size()), halfWidth);
    values.swap(out);
}

} // namespace

// The spectra and peaks of one action.
struct MagicWandAnalysis::Analysis {
    std::shared_ptr<Velmar::Clip> clip;
    std::unique_ptr<Velmar::EditList::Reader> reader;
    // The version of the clip that is read; the sample rate, the length and the reader must all
    // belong to the same one.
    int entry = 0;
    int channels = 0;
    double rate = 0.0;
    int64_t length = 0;

    // How many stretches of 50 ms the FFT length is based on. PartialTrace also uses it to scale
    // its limits that count frames.
    int periods = 1;
    int n = 8;
    int bins = 5;
    double binsPerHz = 0.0;
    double hzPerBin = 0.0;

    DSP::FFTImpl<float> fft;
    std::vector<float> window;
    std::vector<float> interleaved;
    std::vector<float> frame;
    std::vector<float> spectrum;

    int frames = 0;
    Table<float> magnitude;
    // How many entries of a frame's row in the peak tables are in use. The rows are as wide as the
    // spectrum, so however many peaks there are, they fit.
    std::vector<uint32_t> peakCount;
    Table<uint32_t> peakBin;
    Table<uint32_t> regionStart;
    Table<uint32_t> regionEnd;
    // For each bin, the index of the peak whose region holds it. This is how a frequency is turned
    // back into a peak.
    Table<uint32_t> owner;
    Table<float> energy;
    // Peak positions in fractional bins, refined between the neighbouring bins.
    Table<float> position;
    Table<float> prominence;

    // The reader is unregistered here, so each early return of an action is covered once Open has
    // made one.
    ~Analysis()
    {
        if (reader)
            reader->Unregister();
    }

    // The sample and its reader; NoSample when either is missing.
    int Open(EditorSelectionMouseHandlerDelegate* delegate)
    {
        clip = delegate ? delegate->GetPoolSample() : nullptr;
        if (!clip)
            return NoSample;
        entry = static_cast<int>(delegate->GetSampleEditSourceEntry().ValueOr(0));
        channels = clip->GetChannelCount();
        rate = clip->GetVersionSampleRate(entry);
        length = static_cast<int64_t>(clip->GetVersionLength(entry));
        reader = clip->CreateReader(entry);
        // Written as a negation so that a rate that is not a number is refused as well.
        if (!reader || channels <= 0 || !(rate > 0.0))
            return NoSample;
        return Done;
    }

    // The FFT length for a reference frequency: one, two or four periods of 50 ms.
    void SetReference(double f)
    {
        // At 44100 Hz, a reference of 440 Hz takes two periods: the target is 3087 samples and n
        // becomes 4096. Above 700 Hz n is 2048, and up to 150 Hz it is 8192. Low partials thus get
        // finer bins and high ones finer timing.
        periods = f > 700.0 ? 1 : f > 150.0 ? 2 : 4;
        const double target = 0.7 * (periods * 0.05) * rate;
        n = 8;
        while (n < target)
            n *= 2;
        bins = n / 2 + 1;
        binsPerHz = n / rate;
        hzPerBin = rate / n;
    }

    // Needs n and bins from SetReference and must run before ComputeFrame, which writes into these
    // buffers.
    void Configure(int frameCount)
    {
        frames = frameCount;
        fft.SetSize(n);
        window.resize(static_cast<std::size_t>(n));
        DSP::MakeBlackmanWindow(window.data(), n);
        interleaved.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(channels));
        frame.resize(static_cast<std::size_t>(n));
        // Two floats for each of the n / 2 + 1 bins, real and imaginary part.
        spectrum.resize(static_cast<std::size_t>(n) + 2);
        const std::size_t rows = static_cast<std::size_t>(frames);
        const std::size_t columns = static_cast<std::size_t>(bins);
        magnitude.Configure(rows, columns);
        peakCount.assign(rows, 0);
        for (Table<uint32_t>* t : {&peakBin, &regionStart, &regionEnd, &owner})
            t->Configure(rows, columns);
        for (Table<float>* t : {&energy, &position, &prominence})
            t->Configure(rows, columns);
    }

    // Reads, mixes, windows and transforms the frame centred at centre; false on a short read.
    bool ComputeFrame(int j, int64_t centre)
    {
        // Near the ends of the sample the window is moved inwards instead of being padded. The
        // upper limit needs length >= n, which both actions check beforehand.
        const int64_t start = std::clamp<int64_t>(centre - n / 2, 0, length - n);
        reader->Seek(static_cast<uint64_t>(start));
        uint32_t read = 0;
        int error = 0;
        std::fill(interleaved.begin(), interleaved.end(), 0.0f);
        if (!clip->ReadInterleaved(reader.get(), static_cast<uint32_t>(n), interleaved.data(), &read, &error) ||
            read != static_cast<uint32_t>(n))
            return false;
        for (int i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += interleaved[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels) + c];
            // The mean of the channels, so that the magnitudes do not grow with the channel count.
            frame[static_cast<std::size_t>(i)] = sum / static_cast<float>(channels) *
                                                 window[static_cast<std::size_t>(i)];
        }
        fft.Forward(frame.data(), spectrum.data());
        float* row = magnitude.Row(static_cast<std::size_t>(j));
        for (int b = 0; b < bins; ++b)
            row[b] = std::hypot(spectrum[2 * b], spectrum[2 * b + 1]);
        AnalysePeaks(j);
        return true;
    }

    // Splits one spectrum into peaks. Each gets a region reaching to the minima on either side,
    // the energy in it, a prominence and a refined position; then each bin is given its owner.
    void AnalysePeaks(int j)
    {
        const std::size_t r = static_cast<std::size_t>(j);
        const float* m = magnitude.Row(r);
        uint32_t* p = peakBin.Row(r);
        uint32_t* start = regionStart.Row(r);
        uint32_t* end = regionEnd.Row(r);
        uint32_t* own = owner.Row(r);
        const int last = bins - 1;
        uint32_t count = 0;
        for (int i = 1; i + 1 < bins; ++i) {
            // Strict on both sides, so a flat top is no peak, and the first and last bins can't be
            // one.
            if (m[i] > m[i - 1] && m[i] > m[i + 1])
                p[count++] = static_cast<uint32_t>(i);
        }
        // Later code expects at least one peak per frame, so a spectrum without any gets the
        // middle bin.
        if (bins <= 2 || count == 0) {
            count = 1;
            p[0] = static_cast<uint32_t>(bins / 2);
        }
        peakCount[r] = count;
        start[0] = static_cast<uint32_t>(Math::IndexOfMin(m, static_cast<int>(p[0]) + 1));
        for (uint32_t k = 0; k < count; ++k) {
            if (k + 1 < count) {
                // The lowest bin between two peaks ends one region and starts the next: with peaks
                // at 10 and 20 and the minimum at 14, both regions include bin 14.
                end[k] = p[k] + static_cast<uint32_t>(Math::IndexOfMin(m + p[k], static_cast<int>(p[k + 1] - p[k])));
                start[k + 1] = end[k];
            } else {
                end[k] = static_cast<uint32_t>(last);
            }
        }
        float* e = energy.Row(r);
        float* pos = position.Row(r);
        float* prom = prominence.Row(r);
        for (uint32_t k = 0; k < count; ++k) {
            double sum = 0.0;
            for (uint32_t b = start[k]; b <= end[k]; ++b)
                sum += m[b];
            e[k] = static_cast<float>(sum);

            const uint32_t q = p[k];
            double value = 0.0;
            // A lone peak has nothing to be compared with and keeps a prominence of 0.
            if (count > 1) {
                // Compares the peak with the bins halfway to its region's edges rather than with
                // its neighbours: a peak of 8 with 2 at both halfway bins gives 16 / 4 = 4. A
                // strong neighbour far away then does not hide a sharp peak.
                auto alternative = [&](uint32_t lo, uint32_t hi) {
                    return 2.0 * m[q] / (m[(hi + q) / 2] + m[(lo + q) / 2] + 1e-12);
                };
                if (k == 0) {
                    value = m[q] / (m[p[1]] + 1e-12);
                    if (q > 1 || (p[1] >= q + 5 && end[0] >= q + 2))
                        value = std::max(value, 2.0 * m[q] / (m[(end[0] + q) / 2] + m[q / 2] + 1e-12));
                } else if (k + 1 == count) {
                    value = m[q] / (m[p[k - 1]] + 1e-12);
                } else {
                    value = 2.0 * m[q] / (m[p[k - 1]] + m[p[k + 1]] + 1e-12);
                    // Applies when a neighbour is at least 5 bins away and the region's edge on
                    // that side at least 2, so that the halfway bin there is not the peak itself.
                    if ((p[k - 1] + 5 <= q && start[k] + 2 <= q) || (p[k + 1] >= q + 5 && end[k] >= q + 2))
                        value = std::max(value, alternative(start[k], end[k]));
                }
            }
            prom[k] = static_cast<float>(value);

            double where = q;
            if (q > 0 && static_cast<int>(q) + 1 < bins) {
                // The vertex of the parabola through the peak and its two neighbours: magnitudes
                // 1, 4, 3 give a curvature of 8 and a shift of 2 / 8, a quarter of a bin upwards.
                const double curvature = 2.0 * (2.0 * m[q] - m[q - 1] - m[q + 1]);
                if (curvature != 0.0)
                    where = q + (m[q + 1] - m[q - 1]) / curvature;
            }
            pos[k] = static_cast<float>(std::clamp(where, 0.0, static_cast<double>(last)));
        }
        // A bin shared by two regions goes to the later peak, which overwrites the earlier. Bins
        // below the first region keep the 0 from Configure and so belong to the first peak.
        for (uint32_t k = 0; k < count; ++k) {
            for (uint32_t b = start[k]; b <= end[k]; ++b)
                own[b] = k;
        }
        for (uint32_t b = end[count - 1] + 1; b < static_cast<uint32_t>(bins); ++b)
            own[b] = count - 1;
    }

    uint32_t ClampBin(int64_t bin) const { return static_cast<uint32_t>(std::clamp<int64_t>(bin, 0, bins - 1)); }
    uint32_t BinOf(double hz) const { return ClampBin(Nearest(hz * binsPerHz)); }
    double PeakHz(int j, uint32_t k) const { return position.Row(static_cast<std::size_t>(j))[k] * hzPerBin; }

    // The candidates of frame j between the owners of two bins; one placeholder at the
    // middle of the window when there is none.
    void Candidates(int j, uint32_t lowBin, uint32_t highBin, double costScale, double f0, int harmonic,
                    std::vector<DP::DynProg::Candidate>& out) const
    {
        // Every call leaves at least one candidate, so each frame has a node for the path to pass
        // through.
        out.clear();
        const std::size_t r = static_cast<std::size_t>(j);
        const uint32_t count = peakCount[r];
        if (lowBin < static_cast<uint32_t>(bins) && highBin < static_cast<uint32_t>(bins)) {
            const uint32_t first = owner.Row(r)[lowBin];
            const uint32_t last = owner.Row(r)[highBin];
            for (uint32_t k = first; k <= last && k < count; ++k) {
                const double hz = PeakHz(j, k);
                double h = 1.0;
                // Raises the weight of peaks close to the expected harmonic: doubled on an exact
                // hit, about 1.37 times at 2 % off and practically unchanged at 10 %.
                if (harmonic >= 2 && f0 > 0.0)
                    h = 1.0 + std::exp(-50.0 * std::fabs(1.0 - hz / (f0 * harmonic)));
                // costScale is negative at both callers, so louder and more prominent peaks are
                // cheaper and the path is drawn to them.
                const double cost = costScale * Bonus(energy.Row(r)[k]) * (1.0 + Salience(prominence.Row(r)[k])) * h;
                out.push_back({static_cast<float>(Mel(hz)), static_cast<float>(cost), static_cast<float>(k)});
            }
        }
        if (out.empty()) {
            // The placeholder costs 0, which is no gain beside the negative costs of real peaks.
            const uint32_t middle = std::min<uint32_t>((lowBin + highBin) / 2, static_cast<uint32_t>(bins - 1));
            out.push_back({static_cast<float>(Mel(middle * hzPerBin)), 0.0f, -1.0f});
        }
    }

    // The peak a chosen node stands for, through the bin nearest to its frequency;
    // none for bin 0.
    checked_value<uint32_t> PeakOfNode(int j, float value) const
    {
        // The peak is looked up again from the node's frequency, so it also works for placeholders
        // and held nodes that carry no peak of their own.
        const uint32_t bin = BinOf(MelToHz(value));
        if (bin == 0)
            return {};
        return owner.Row(static_cast<std::size_t>(j))[bin];
    }
};

namespace {

// The cheapest path over the steps: the chosen node's value per step.
std::vector<float> BestPath(const std::vector<std::vector<DP::DynProg::Candidate>>& steps)
{
    DP::DynProg search;
    for (const auto& step : steps)
        search.AddStep(step.data(), step.size());
    std::vector<int32_t> path;
    search.BestPathEnd(path);
    std::vector<float> values(steps.size(), 0.0f);
    // Both lengths are checked because the path may be shorter than the steps; steps without a
    // node keep 0, which PeakOfNode takes as no peak.
    for (std::size_t k = 0; k < steps.size() && k < path.size(); ++k) {
        if (path[k] >= 0)
            values[k] = steps[k][static_cast<std::size_t>(path[k])].value;
    }
    return values;
}

} // namespace

// The phases of tracing one partial from a click, over the frames around it.
struct MagicWandAnalysis::PartialTrace {
    // A reference: the Analysis must outlive the trace. PlaceFrames has to run first, as the other
    // phases use the frames, the centres and the spectra it fills in.
    Analysis& a;
    double f; // the clicked frequency
    int frames = 0;
    int click = 0;               // the click's frame
    std::vector<double> centres; // each frame's centre, samples

    // The half-widths of the owning peak's region and its strength, per frame.
    struct Widths {
        std::vector<float> lower, upper, strength;
    };
    // The part of the spectrogram the fallback looks at: frames j0 to j1, bins k0 to k1.
    struct Area {
        int j0, j1, k0, k1;
        int clickBin;
    };
    // The strongest cell near the click.
    struct Seed {
        // Below any magnitude, so that the first cell looked at replaces it.
        double value = -1.0;
        int frame;
        int bin;
    };

    // Frames: up to M, the click frame at most M / 2 frames in.
    int PlaceFrames(uint64_t clickPosition)
    {
        // Limited before the cast so that a huge position can't turn negative, then to the last
        // frame of the sample.
        const int64_t position = std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(clickPosition, INT64_MAX)),
                                                   a.length - 1);
        const int64_t hop = a.n / 6;
        // Fewer frames for longer windows: 512, 256 or 128 for one, two or four periods, which
        // keeps the time covered about the same.
        const int64_t maxFrames = 512 / a.periods;
        // With n = 4096 the hop is 682. A click at 100000 would be frame 146 but is held to 128 of
        // at most 256, so the frames then reach about as far before the click as after it.
        const int64_t clickFrame = std::min(position / hop, maxFrames / 2);
        const int64_t frameCount = std::min((a.length - position + clickFrame * hop) / hop, maxFrames);
        if (frameCount < 1)
            return Unusable;
        frames = static_cast<int>(frameCount);
        click = static_cast<int>(clickFrame);
        a.Configure(frames);
        centres.assign(static_cast<std::size_t>(frames), 0.0);
        for (int j = 0; j < frames; ++j) {
            // The nominal centre is kept for the outline, even where ComputeFrame moves its window
            // inwards at the ends of the sample.
            centres[static_cast<std::size_t>(j)] = static_cast<double>(position - clickFrame * hop + j * hop);
            if (!a.ComputeFrame(j, static_cast<int64_t>(centres[static_cast<std::size_t>(j)])))
                return NoSample;
        }
        return Done;
    }

    // Sixteen widening passes, the frames near the click held to what the last pass found: the
    // partial's frequency per frame, 0 where none was found.
    std::vector<double> FollowPartial() const
    {
        // Filled from pass to pass: each later pass holds the frames near the click to these
        // values and searches the rest again.
        std::vector<double> centreHz(static_cast<std::size_t>(frames), 0.0);
        const int extent = std::max(click, frames - click);
        // The search stays between 0.3 and 2 times the clicked frequency, in each pass and frame.
        const uint32_t lowBin = a.BinOf(0.3 * f);
        const uint32_t highBin = a.BinOf(2.0 * f);
        std::vector<std::vector<DP::DynProg::Candidate>> steps;
        for (int pass = 0; pass < 16; ++pass) {
            // With an extent of 128 the reach grows by 8 frames per pass, from 8 to 128.
            const int reach = extent * (pass + 1) / 16;
            const int first = std::max(click - reach, 0);
            const int last = std::min(click + reach, frames) - 1;
            // Three quarters of the previous reach are held: 6 of 8 frames in the second pass. The
            // outer quarter stays free, so the newest and least certain frames can still change.
            const double locked = 0.75 * (extent * pass / 16);
            // The reach can be 0 in early passes: an extent of 10 gives 10 / 16 = 0, last is then
            // click - 1 and there are no steps.
            steps.assign(static_cast<std::size_t>(std::max(last - first + 1, 0)), {});
            for (int j = first; j <= last; ++j) {
                auto& step = steps[static_cast<std::size_t>(j - first)];
                // In the first pass nothing but the click's frame is held, and to the clicked
                // frequency itself.
                const double held = pass == 0 ? f : centreHz[static_cast<std::size_t>(j)];
                if (std::abs(j - click) <= locked && held > 0.0) {
                    const uint32_t k = a.owner.Row(static_cast<std::size_t>(j))[a.BinOf(held)];
                    // As its frame's single candidate, this node forces the path through the held
                    // frequency.
                    step.push_back({static_cast<float>(Mel(held)), 0.0f, static_cast<float>(k)});
                    continue;
                }
                a.Candidates(j, lowBin, highBin, -50.0, 0.0, 1, step);
            }
            const std::vector<float> chosen = BestPath(steps);
            for (int j = first; j <= last; ++j) {
                const checked_value<uint32_t> peak = a.PeakOfNode(j, chosen[static_cast<std::size_t>(j - first)]);
                // A frame without a peak keeps what an earlier pass found.
                if (peak)
                    centreHz[static_cast<std::size_t>(j)] = a.PeakHz(j, *peak);
            }
        }
        return centreHz;
    }

    // Half-widths from the owning peak's region, and its strength, smoothed over the frames.
    Widths MeasureWidths(const std::vector<double>& centreHz) const
    {
        // Frames without a partial stay at 0 in all three vectors, and the smoothing below blends
        // them with their neighbours.
        Widths w {std::vector<float>(static_cast<std::size_t>(frames), 0.0f),
                  std::vector<float>(static_cast<std::size_t>(frames), 0.0f),
                  std::vector<float>(static_cast<std::size_t>(frames), 0.0f)};
        for (int j = 0; j < frames; ++j) {
            const double hz = centreHz[static_cast<std::size_t>(j)];
            if (!(hz > 0.0))
                continue;
            const std::size_t r = static_cast<std::size_t>(j);
            const uint32_t k = a.owner.Row(r)[a.BinOf(hz)];
            const double where = a.position.Row(r)[k];
            // Both widths are measured from the refined position to the region's edges and
            // converted to hertz, so the band may be wider on one side than on the other.
            w.lower[r] = static_cast<float>((where - a.regionStart.Row(r)[k]) * a.hzPerBin);
            w.upper[r] = static_cast<float>((a.regionEnd.Row(r)[k] - where) * a.hzPerBin);
            w.strength[r] = static_cast<float>(Strength(a.prominence.Row(r)[k]));
        }
        // The widths are smoothed over a tenth of the frames on either side for a calm outline,
        // the strength over 4, so that the start and end of a run stay recognisable.
        Smooth(w.lower, frames / 10);
        Smooth(w.upper, frames / 10);
        Smooth(w.strength, 4);
        return w;
    }

    // The outline of the run of strong frames around the click; none when the run is too weak
    // or too short to be a partial.
    std::optional<std::vector<Math::FloatPoint>> StrongRunOutline(const std::vector<double>& centreHz,
                                                                  const Widths& w) const
    {
        // The run covers runFirst up to but not including runEnd. It stays empty when the click's
        // frame is weaker than 0.5, and the tests below then refuse it.
        int runFirst = click;
        int runEnd = click;
        if (w.strength[static_cast<std::size_t>(click)] >= 0.5f) {
            while (runFirst > 0 && w.strength[static_cast<std::size_t>(runFirst - 1)] >= 0.5f)
                --runFirst;
            runEnd = click + 1;
            while (runEnd < frames && w.strength[static_cast<std::size_t>(runEnd)] >= 0.5f)
                ++runEnd;
        }
        const int runLength = runEnd - runFirst;
        double sum = 0.0;
        std::vector<double> xs, lows, highs;
        for (int j = runFirst; j < runEnd; ++j) {
            const std::size_t r = static_cast<std::size_t>(j);
            sum += w.strength[r];
            const double hz = centreHz[r];
            if (!(hz > 0.0))
                continue;
            xs.push_back(centres[r]);
            // The band is drawn a fifth wider than the measured half-widths and held between 0 and
            // half the sample rate.
            lows.push_back(std::max(hz - 1.2 * w.lower[r], 0.0));
            highs.push_back(std::min(hz + 1.2 * w.upper[r], a.rate / 2.0));
        }
        // The extra 1 avoids a division by zero for an empty run and marks down short ones: four
        // frames of full strength give a mean of 0.8.
        const double mean = sum / (runLength + 1);
        const double strong = mean <= 0.65 ? 0.0 : mean >= 1.0 ? 1.0 : (mean - 0.65) / 0.35;
        const double shortRun = 10.0 / a.periods;
        const double longRun = 20.0 / a.periods;
        const double lasting = runLength <= shortRun  ? 0.0
                               : runLength >= longRun ? 1.0
                                                      : (runLength - shortRun) / (longRun - shortRun);
        // Each part is at most 1, so neither strength nor length is enough alone. With two
        // periods, 8 frames of full strength have a mean of 0.89, which gives 0.68 for strength
        // and 0.6 for length: 1.28 passes.
        if (strong + lasting > 1.2)
            return Outline(xs, lows, highs);
        return std::nullopt;
    }

    // The magnitudes' fourth roots, smoothed along time and then, the wider the higher the
    // frequency, across the bins.
    Table<float> SmoothedMagnitudes() const
    {
        // 0 up to 400 Hz and 1 from 4900 Hz on. At 2025 Hz the root is 45, the wideness 0.5 and
        // the half-width across the bins 7.
        const double wideness = std::sqrt(f) <= 20.0 ? 0.0 : std::sqrt(f) >= 70.0 ? 1.0 : (std::sqrt(f) - 20.0) / 50.0;
        const int bins = a.bins;
        Table<float> v;
        v.Configure(static_cast<std::size_t>(frames), static_cast<std::size_t>(bins));
        for (int j = 0; j < frames; ++j) {
            // The fourth root lifts weak cells towards strong ones before smoothing, so a loud
            // cell does not swamp its surroundings.
            for (int b = 0; b < bins; ++b)
                v.Row(static_cast<std::size_t>(j))[b] = std::pow(a.magnitude.Row(static_cast<std::size_t>(j))[b],
                                                                 0.25f);
        }
        // Each bin is copied out into a contiguous line, because the table stores its rows by
        // frame.
        std::vector<float> line(static_cast<std::size_t>(frames));
        for (int b = 0; b < bins; ++b) {
            for (int j = 0; j < frames; ++j)
                line[static_cast<std::size_t>(j)] = v.Row(static_cast<std::size_t>(j))[b];
            Smooth(line, 4);
            for (int j = 0; j < frames; ++j)
                v.Row(static_cast<std::size_t>(j))[b] = line[static_cast<std::size_t>(j)];
        }
        const int across = static_cast<int>(2.0 + 10.0 * wideness);
        std::vector<float> column(static_cast<std::size_t>(bins));
        for (int j = 0; j < frames; ++j) {
            float* row = v.Row(static_cast<std::size_t>(j));
            std::copy(row, row + bins, column.begin());
            Smooth(column, across);
            std::copy(column.begin(), column.end(), row);
        }
        return v;
    }

    // A hundred frames and two hundred bins either side of the click.
    Area AroundClick() const
    {
        const int clickBin = static_cast<int>(std::clamp<int64_t>(RoundAway(f * a.binsPerHz), 0, a.bins - 1));
        // Both limits are inclusive and held inside the table, so the loops over the area need no
        // further checks.
        return {std::max(click - 100, 0), std::min(click + 100, frames - 1), std::max(clickBin - 200, 0),
                std::min(clickBin + 200, a.bins - 1), clickBin};
    }

    // The strongest cell within four frames and four bins of the click.
    Seed FindSeed(const Table<float>& v, const Area& area) const
    {
        // The search starts at the click itself and is cut to the area. Of equally strong cells
        // the first one found wins.
        Seed seed {-1.0, click, area.clickBin};
        for (int j = std::max(click - 4, area.j0); j <= std::min(click + 4, area.j1); ++j) {
            for (int b = std::max(area.clickBin - 4, area.k0); b <= std::min(area.clickBin + 4, area.k1); ++b) {
                const double value = v.Row(static_cast<std::size_t>(j))[b];
                if (value > seed.value)
                    seed = {value, j, b};
            }
        }
        return seed;
    }

    // The 85th percentile of the area, relative to the seed, is the floor: the cells below it
    // (weighed down below the seed's bin) are cleared.
    static void ClearBelowFloor(Table<float>& v, const Area& area, const Seed& seed)
    {
        std::vector<int32_t> histogram(1024, 0);
        // The seed's value must be above 0, which TracePartial checks first. The scale maps the
        // seed to 1024 and half its value to entry 512.
        const double scale = 1024.0 / seed.value;
        for (int j = area.j0; j <= area.j1; ++j) {
            for (int b = area.k0; b <= area.k1; ++b)
                ++histogram[static_cast<std::size_t>(
                    std::clamp<int64_t>(Nearest(v.Row(static_cast<std::size_t>(j))[b] * scale), 0, 1023))];
        }
        // The last entry collects the cells about as strong as the seed or stronger; they are left
        // out so that they don't raise the percentile.
        histogram[1023] = 0;
        // The counts are bounded by the area's cells, far inside 32 bits.
        const uint64_t total = static_cast<uint64_t>(
            Math::SumInt32(histogram.data(), static_cast<int>(histogram.size())));
        // With 1000 counted cells the floor is the first entry where the running count exceeds
        // 850. When no entry does, it stays at the top one, just below the seed.
        const int64_t wanted = Nearest(0.85 * static_cast<double>(total));
        int entry = 1023;
        uint64_t running = 0;
        for (int i = 0; i < 1024; ++i) {
            running += static_cast<uint64_t>(histogram[static_cast<std::size_t>(i)]);
            if (static_cast<int64_t>(running) > wanted) {
                entry = i;
                break;
            }
        }
        const double threshold = entry / scale;
        for (int j = area.j0; j <= area.j1; ++j) {
            float* row = v.Row(static_cast<std::size_t>(j));
            for (int b = area.k0; b <= area.k1; ++b) {
                // Below the seed a cell counts in proportion to its bin: bin 50 with the seed at
                // 100 needs twice the floor to stay. With the seed at bin 0 no bin is lower, so
                // nothing is divided by 0.
                const double weight = b < seed.bin ? static_cast<double>(b) / seed.bin : 1.0;
                if (row[b] * weight < threshold)
                    row[b] = 0.0f;
            }
        }
    }

    // Keeps one run per frame, connected from the seed outwards.
    static void KeepConnectedRuns(Table<float>& v, const Area& area, const Seed& seed)
    {
        // Widens from bin to both sides until a cleared cell or the area's edge, then clears the
        // rest of the row inside the area.
        const auto keepRunAround = [&](float* row, int bin) {
            int lo = bin;
            int hi = bin;
            while (lo > area.k0 && row[lo - 1] != 0.0f)
                --lo;
            while (hi < area.k1 && row[hi + 1] != 0.0f)
                ++hi;
            for (int b = area.k0; b <= area.k1; ++b) {
                if (b < lo || b > hi)
                    row[b] = 0.0f;
            }
        };
        {
            // The seed's frame is reduced first, since both directions start from its row. If the
            // seed itself was cleared, the row is emptied and nothing can connect to it.
            float* row = v.Row(static_cast<std::size_t>(seed.frame));
            if (row[seed.bin] != 0.0f)
                keepRunAround(row, seed.bin);
            else
                std::fill(row + area.k0, row + area.k1 + 1, 0.0f);
        }
        for (int direction : {1, -1}) {
            for (int j = seed.frame + direction; j >= area.j0 && j <= area.j1; j += direction) {
                float* row = v.Row(static_cast<std::size_t>(j));
                // This row has already been reduced to its run, so each frame is tied to the seed
                // through all the frames between.
                const float* previous = v.Row(static_cast<std::size_t>(j - direction));
                int best = -1;
                for (int b = area.k0; b <= area.k1; ++b) {
                    // Of the bins set in both frames, the one nearest the seed's bin decides which
                    // run is kept.
                    if (row[b] != 0.0f && previous[b] != 0.0f &&
                        (best < 0 || std::abs(b - seed.bin) < std::abs(best - seed.bin)))
                        best = b;
                }
                // A cleared row leaves nothing for the next to connect to, so from the first gap
                // on the remaining frames in this direction are emptied too.
                if (best < 0)
                    std::fill(row + area.k0, row + area.k1 + 1, 0.0f);
                else
                    keepRunAround(row, best);
            }
        }
    }

    // The blob's outline: from the area's first frame with a run to the next frame without one,
    // its edges smoothed; none when no frame has a run.
    std::optional<std::vector<Math::FloatPoint>> BlobOutline(const Table<float>& v, const Area& area) const
    {
        // blobEnd is exclusive and stays -1 while the blob runs on to the area's last frame.
        int blobFirst = -1;
        int blobEnd = -1;
        std::vector<float> low, high;
        for (int j = area.j0; j <= area.j1; ++j) {
            const float* row = v.Row(static_cast<std::size_t>(j));
            int lo = -1;
            for (int b = area.k0; b <= area.k1; ++b) {
                if (row[b] != 0.0f) {
                    lo = b;
                    break;
                }
            }
            if (lo < 0) {
                if (blobFirst >= 0) {
                    blobEnd = j;
                    break;
                }
                continue;
            }
            int hi = lo;
            while (hi < area.k1 && row[hi + 1] != 0.0f)
                ++hi;
            if (blobFirst < 0)
                blobFirst = j;
            low.push_back(static_cast<float>(lo));
            high.push_back(static_cast<float>(hi));
        }
        if (blobFirst < 0)
            return std::nullopt;
        if (blobEnd < 0)
            blobEnd = area.j1 + 1;
        const int blobLength = blobEnd - blobFirst;
        // A tenth of the blob's length on either side: 40 frames are smoothed with a half-width of
        // 4.
        const int halfWidth = static_cast<int>(RoundAway(0.1 * blobLength));
        Smooth(low, halfWidth);
        Smooth(high, halfWidth);
        std::vector<double> x, lowHz, highHz;
        for (int i = 0; i < blobLength; ++i) {
            const double hi = static_cast<double>(Nearest(high[static_cast<std::size_t>(i)]));
            // The two edges are smoothed and rounded apart, so the lower is held to the upper to
            // keep them from crossing.
            const double lo = std::min(static_cast<double>(Nearest(low[static_cast<std::size_t>(i)])), hi);
            x.push_back(centres[static_cast<std::size_t>(blobFirst + i)]);
            // Half a bin is added on either side, so a blob one bin high still has an area: bin 10
            // alone reaches from 9.5 to 10.5 bins.
            lowHz.push_back(std::max((lo - 0.5) * a.hzPerBin, 0.0));
            highHz.push_back(std::min((hi + 0.5) * a.hzPerBin, (a.bins - 1) * a.hzPerBin));
        }
        return Outline(x, lowHz, highHz);
    }
};

MagicWandAnalysis::MagicWandAnalysis(EditorSelectionMouseHandlerDelegate* delegate, RegionPtr currentRegion)
    : delegate_(delegate), currentRegion_(std::move(currentRegion))
{
}

MagicWandAnalysis::~MagicWandAnalysis() = default;

// Tries the linked partial first and the blob second. outRegion is changed only after a successful
// union with baseRegion, which itself is left as it was.
int MagicWandAnalysis::TracePartial(uint64_t clickPosition, float frequency, const RegionPtr& baseRegion,
                                    DSP::Region* outRegion)
{
    if (!baseRegion || !outRegion)
        return Unusable;
    Analysis a;
    if (const int status = a.Open(delegate_); status != Done)
        return status;
    const double f = frequency;
    a.SetReference(f);
    // n is known only after SetReference, and ComputeFrame can't place a window in a sample
    // shorter than n.
    if (a.length < a.n)
        return Unusable;
    PartialTrace trace {a, f, 0, 0, {}};
    if (const int status = trace.PlaceFrames(clickPosition); status != Done)
        return status;

    const auto unite = [&](const std::vector<Math::FloatPoint>& loop) {
        Bag united;
        if (!baseRegion->GetPolygonBag().SimplifyAndApplyOperation({loop}, Bag::SetOp::Union, united))
            return static_cast<int>(UnionFailed);
        outRegion->SetPolygonBag(std::move(united));
        return static_cast<int>(Done);
    };
    const std::vector<double> centreHz = trace.FollowPartial();
    if (const auto outline = trace.StrongRunOutline(centreHz, trace.MeasureWidths(centreHz)))
        return unite(*outline);

    // Fallback: the bright blob around the click.
    Table<float> v = trace.SmoothedMagnitudes();
    const PartialTrace::Area area = trace.AroundClick();
    const PartialTrace::Seed seed = trace.FindSeed(v, area);
    // With next to no energy around the click there is nothing to add: the call counts as done and
    // outRegion stays untouched. The check also protects the division by the seed's value in
    // ClearBelowFloor.
    if (seed.value < 1e-9)
        return Done;
    PartialTrace::ClearBelowFloor(v, area, seed);
    PartialTrace::KeepConnectedRuns(v, area, seed);
    const auto blob = trace.BlobOutline(v, area);
    if (!blob)
        return Unusable;
    return unite(*blob);
}

// Treats the selection as the band of a fundamental and looks for up to 40 harmonics of it, the
// fundamental included. outHarmonics is emptied at once, while outBag is replaced only at the end,
// so a failure leaves the old bag in place.
int MagicWandAnalysis::TraceHarmonics(checked_value<uint32_t> polygonIndex, bool onlyThisPolygon, bool keepSelection,
                                      std::vector<uint32_t>& outHarmonics, Math::PolygonBag& outBag)
{
    outHarmonics.clear();
    Analysis a;
    if (const int status = a.Open(delegate_); status != Done)
        return status;

    // The source selection: the whole region, or one polygon of it with its holes.
    Bag source = currentRegion_ ? currentRegion_->GetPolygonBag() : Bag();
    if (onlyThisPolygon) {
        if (!polygonIndex || *polygonIndex >= source.GetPolygonCount())
            return Unusable;
        const Bag::Polygon& polygon = source.GetPolygons()[*polygonIndex];
        const auto& loops = source.GetEdgeLoops();
        if (polygon.outer >= loops.size())
            return Unusable;
        Bag one;
        const uint32_t index = one.AddPolygon(loops[polygon.outer]);
        for (uint32_t hole : polygon.inner) {
            if (hole < loops.size())
                one.AddInnerLoop(index, loops[hole].begin(), loops[hole].end(), loops[hole].rend(), loops[hole].rend());
        }
        source.Swap(one);
    }
    const value_range<double> xRange = source.GetBoundsX();
    const value_range<double> yRange = source.GetBoundsY();
    // A band from 0 to half the sample rate singles out no fundamental. Infinite times must be
    // refused before they are converted to integers.
    if (xRange.IsEmpty() || yRange.IsEmpty() || (yRange.first == 0.0 && yRange.last == a.rate / 2.0) ||
        !std::isfinite(xRange.first) || !std::isfinite(xRange.last))
        return Unusable;
    a.SetReference(0.5 * (yRange.first + yRange.last));
    if (a.length < a.n)
        return Unusable;

    const int64_t t0 = RoundAway(xRange.first);
    const int64_t t1 = RoundAway(xRange.last);
    const int64_t size = t1 - t0 + 1;
    const int64_t count = size / (a.n / 8);
    // At least 2 frames, as the hop divides by K - 1. With n = 4096 a selection of 51200 samples
    // gives 51200 / 512 = 100 frames and a hop of 51199 / 99 = 517.
    const int K = static_cast<int>(std::clamp<int64_t>(count, 2, 256));
    const int64_t hop = (size - 1) / (K - 1);
    // How many times fewer frames are analysed than the length calls for. A count of 1024 cut to
    // 256 gives 4, which scales the cost below by about 2.83, so peaks weigh more when the frames
    // lie farther apart.
    const double D = std::max(1.0, static_cast<double>(count) / K);
    a.Configure(K);
    std::vector<Bag::Column> columns(static_cast<std::size_t>(K));
    for (int j = 0; j < K; ++j) {
        // The columns use the same times as the frames, so that column j later gives the selected
        // band of frame j.
        columns[static_cast<std::size_t>(j)].x = static_cast<double>(t0 + j * hop);
        if (!a.ComputeFrame(j, t0 + j * hop))
            return NoSample;
    }
    source.GetSpansAtColumns(columns);

    // The old selection is kept only when a single polygon was traced and the caller asked for it;
    // otherwise the result starts empty.
    Bag result = onlyThisPolygon && keepSelection && currentRegion_ ? currentRegion_->GetPolygonBag() : Bag();
    const double enough = 0.3 * K;
    const double costScale = -200.0 * std::pow(D, 0.75);
    std::vector<double> f0(static_cast<std::size_t>(K), 0.0);
    std::vector<std::vector<DP::DynProg::Candidate>> steps(static_cast<std::size_t>(K));
    for (int harmonic = 1; harmonic <= 40; ++harmonic) {
        for (int j = 0; j < K; ++j) {
            auto& step = steps[static_cast<std::size_t>(j)];
            const std::vector<Bag::Span>& spans = columns[static_cast<std::size_t>(j)].spans;
            // Frames outside the selection still need a node so that steps and frames keep the
            // same index; the loop after the path skips them.
            if (spans.empty()) {
                step.assign(1, {0.0f, 0.0f, -1.0f});
                continue;
            }
            // The lowest-listed span of the column stands for the band; further spans at the same
            // time are not used.
            const double lo = spans.front().lo * a.binsPerHz;
            const double hi = spans.front().hi * a.binsPerHz;
            int64_t first = Nearest(lo);
            int64_t last = Nearest(hi);
            if (harmonic >= 2) {
                const double centre = f0[static_cast<std::size_t>(j)] * a.binsPerHz * harmonic;
                // The search band around a harmonic is half the span's height or a fifth of its
                // middle, whichever is less: a span from 300 to 700 Hz allows 100 Hz to either
                // side.
                const double half = std::min((hi - lo) / 2.0, 0.2 * (hi + lo) / 2.0);
                first = Nearest(centre - half);
                last = Nearest(centre + half);
            }
            if (first > a.bins - 1) {
                step.assign(1, {static_cast<float>(Mel((a.bins - 1) * a.hzPerBin)), 0.0f, -1.0f});
                continue;
            }
            a.Candidates(j, a.ClampBin(first), a.ClampBin(last), costScale, f0[static_cast<std::size_t>(j)], harmonic,
                         step);
        }
        const std::vector<float> chosen = BestPath(steps);

        // Reset for each harmonic; 0 marks the frames where it was not found.
        std::vector<double> centre(static_cast<std::size_t>(K), 0.0);
        std::vector<float> lower(static_cast<std::size_t>(K), 0.0f);
        std::vector<float> upper(static_cast<std::size_t>(K), 0.0f);
        double total = 0.0;
        for (int j = 0; j < K; ++j) {
            const std::size_t r = static_cast<std::size_t>(j);
            if (columns[r].spans.empty())
                continue;
            const checked_value<uint32_t> peak = a.PeakOfNode(j, chosen[r]);
            if (!peak)
                continue;
            const double where = a.position.Row(r)[*peak];
            centre[r] = where * a.hzPerBin;
            lower[r] = static_cast<float>((where - a.regionStart.Row(r)[*peak]) * a.hzPerBin);
            upper[r] = static_cast<float>((a.regionEnd.Row(r)[*peak] - where) * a.hzPerBin);
            // A sum over the frames of values from 0 to 1, so it is at most K and can be compared
            // with enough, three tenths of K.
            total += Strength(a.prominence.Row(r)[*peak]);
        }
        Smooth(lower, K / 10);
        Smooth(upper, K / 10);

        // The first harmonic sets the fundamental in each frame; clear higher ones then correct
        // it, and the next search uses the corrected value.
        if (harmonic == 1) {
            f0 = centre;
        } else if (total > enough) {
            // With 100 frames enough is 30: a total of 45 gives a pull of 0.35, and from 60 on it
            // is the full 0.7.
            const double pull = 0.7 * std::min(1.0, (total - enough) / enough);
            // Frames where this harmonic was not found keep their estimate.
            for (int j = 0; j < K; ++j) {
                const std::size_t r = static_cast<std::size_t>(j);
                // A third harmonic at 1512 Hz suggests 504 Hz; with a pull of 0.35 an estimate of
                // 500 moves to 501.4.
                if (centre[r] > 0.0)
                    f0[r] += pull * (centre[r] / harmonic - f0[r]);
            }
        }
        // A weak harmonic is left out, but the search goes on, since higher ones may be clear
        // again.
        if (total < enough)
            continue;
        std::vector<double> xs, lows, highs;
        for (int j = 0; j < K; ++j) {
            const std::size_t r = static_cast<std::size_t>(j);
            // Frames without the harmonic are left out, so the outline runs straight across such a
            // gap.
            if (!(centre[r] > 0.0))
                continue;
            xs.push_back(columns[r].x);
            lows.push_back(centre[r] - 1.2 * lower[r]);
            highs.push_back(centre[r] + 1.2 * upper[r]);
        }
        outHarmonics.push_back(static_cast<uint32_t>(harmonic));
        Bag united;
        // A band that cannot be united is left out.
        if (result.SimplifyAndApplyOperation({Outline(xs, lows, highs)}, Bag::SetOp::Union, united))
            result.Swap(united);
    }
    outBag.Swap(result);
    return Done;
}

} // namespace UI
