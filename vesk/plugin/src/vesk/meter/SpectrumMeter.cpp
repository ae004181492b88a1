/*
 * Turns the audio passing through into time-averaged spectra for a display. Blocks go through a
 * per-channel delay into one or four frame buffers. A full frame with a listener is windowed,
 * transformed, reduced to bins or bands, folded into running values and offered to the results
 * delegate; the tail of the frame then stays as overlap for the next one. The buffers in use fill
 * in step, so their frames complete together. After a settings change the frame size has to be
 * configured before the averaging, because the history rows are laid out by the value count it
 * sets.
 */
#include "vesk/meter/SpectrumMeter.h"

#include "dsp/blocks/KaiserWindow.h"

#include "kvbase/util/vecmath/VecMathFFT.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Meter::SpectrumMeter {

namespace {

// These tables are indexed by the enum parameters, so their entries must stay in the order of the
// name lists below. Sizes and orders also pair up: entry 3 is 4096 points and order 12.
constexpr uint32_t kFFTSizes[] = {512, 1024, 2048, 4096, 8192};
constexpr uint32_t kFFTOrders[] = {9, 10, 11, 12, 13};
constexpr float kOverlaps[] = {0.0f, 0.5f, 0.75f, 0.875f};
// Indexed by the average window setting. The -1 for the infinite average is a marker, not a time;
// ConfigureAveraging returns to the next analyzer before it could be used as one.
constexpr float kAverageMs[] = {0.0f, 1000.0f, 3000.0f, 5000.0f, 10000.0f, -1.0f};
constexpr uint32_t kMaxFFTSize = 8192;
constexpr uint32_t kMaxValues = kMaxFFTSize / 2 + 1;
// Bounds the band scratch arrays, the fixed backFilled array included, so a band set with more
// than 32 edges needs this raised.
constexpr uint32_t kMaxBands = 32;
// The shortest hop any setting gives: 512 points at 87.5 %.
constexpr double kShortestHop = 64.0;
constexpr double kLongestAverageSeconds = 10.0;
constexpr float kGuard = 1.0e-10f;

const char* const kTypeNames[] = {"Linear", "1/3 Octave", "Critical", "Full Octave"};
const char* const kAverageNames[] = {"Real Time", "1 sec", "3 secs", "5 secs", "10 secs", "Infinite"};
const char* const kSizeNames[] = {"512", "1024", "2048", "4096", "8192"};
const char* const kOverlapNames[] = {"0%", "50%", "75%", "87.5%"};
const char* const kWindowNames[] = {"Hamming", "Blackman", "Bartlett", "Kaiser", "Hann"};
const char* const kHoldNames[] = {"5", "250", "500", "1000", "5000", "Infinite"};
const char* const kDisplayNames[] = {"Follow Module",           "Stereo Average (Mid)", "Stereo Difference (Side)",
                                     "Average/Diff (Mid/Side)", "Left/Right",           "Stereo Maximum",
                                     "Hybrid Stereo Width"};

// Each step multiplies by the cube root of two, so every third edge doubles: 20, 25.2, 31.7, 40
// Hz.
const std::array<float, 32> kThirdOctaveEdges = [] {
    std::array<float, 32> edges {};
    for (int k = 0; k < 32; ++k)
        edges[size_t(k)] = float(20.0 * std::pow(2.0, k / 3.0));
    return edges;
}();
constexpr float kCriticalEdges[26] = {20,   100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720,
                                      2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 20000};
constexpr float kOctaveEdges[11] = {20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240, 20480};

// The band counts equal the lengths of the edge tables above and must change with them. Linear
// spectra have one value per bin including DC and half the rate, so 4096 points give 2049.
uint32_t ValueCountFor(uint32_t type, uint32_t n)
{
    switch (type) {
    case Spectrum::kThirdOctave:
        return 32;
    case Spectrum::kCritical:
        return 26;
    case Spectrum::kFullOctave:
        return 11;
    default:
        return n / 2 + 1;
    }
}

// Adds the guard: its sign is the counter's, which counts every value, so the sign
// flips every 128 values and carries on between calls. Done in runs of one sign.
void AddGuard(float* values, size_t count, int8_t& counter)
{
    // The int8_t wraps by design. From 120 a run of 8 gives 128, which becomes -128, and the next
    // run is negative; from -1 one last value brings it back to 0 and the sign to positive.
    size_t i = 0;
    while (i < count) {
        const int position = counter < 0 ? counter + 128 : counter; // 0..127 within the run
        const size_t run = std::min<size_t>(count - i, size_t(128 - position));
        const float guard = counter >= 0 ? kGuard : -kGuard;
        for (size_t k = 0; k < run; ++k)
            values[i + k] += guard;
        counter = static_cast<int8_t>(counter + int(run));
        i += run;
    }
}

// The quarter matches the four frames that a 10 second average gathers per slot. At 48 kHz with a
// hop of 2048 samples that is 480000 / 2048 / 4 = 58.6, rounded up to 59 slots, or 236 frames.
uint32_t SlotsFor(double sampleRate, double seconds, double hop)
{
    return static_cast<uint32_t>(std::ceil(sampleRate * seconds / hop * 0.25));
}

} // namespace

// The spans view tables with static storage, so callers may keep them.
std::span<const float> Spectrum::BandEdges(uint32_t type)
{
    switch (type) {
    case kThirdOctave:
        return kThirdOctaveEdges;
    case kCritical:
        return kCriticalEdges;
    case kFullOctave:
        return kOctaveEdges;
    default:
        return {};
    }
}

Spectrum::Spectrum(ElementHost* host, float sampleRate, uint32_t channelFormat, uint32_t mode,
                   checked_value<String> meterName)
    : ElementDispatcher(host, String("Spectrum Meter"), sampleRate, channelFormat, 0, 0, 1), mode_(mode)
{
    const uint32_t channels = GetChannelCount();
    preDelayLines_.resize(channels);
    delayed_.assign(channels, std::vector<float>(GetMaxBlockSize()));
    inverseChannelCount_ = channels > 0 ? 1.0f / float(channels) : 1.0f;

    // The largest product of values and slots need not come from the shortest hop, so every size
    // is tried at 87.5 % overlap. At 48 kHz, 512 points need 257 * 1875 = 481875 floats but 8192
    // points need 4097 * 118 = 483446.
    size_t historyCapacity = 0;
    for (const uint32_t n : kFFTSizes) {
        const size_t values = std::max<size_t>(n / 2 + 1, kMaxBands);
        historyCapacity = std::max(historyCapacity, values * SlotsFor(sampleRate, kLongestAverageSeconds, n / 8.0));
    }
    // Rows for the most slots any setting asks for, so no setting allocates later.
    const size_t rowCapacity = SlotsFor(sampleRate, kLongestAverageSeconds, kShortestHop);
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
        ChannelAnalyzer& a = analyzers_[i];
        a.input.reserve(kMaxFFTSize);
        // The transform is in place and yields n / 2 + 1 complex pairs, two floats more than the n
        // samples that went in.
        a.output.reserve(kMaxFFTSize + 2);
        a.values.reserve(kMaxValues);
        a.accumulator.reserve(kMaxValues);
        a.rows.reserve(rowCapacity);
        a.history.reserve(historyCapacity);
        a.window.reserve(kMaxFFTSize);
        a.bandSums.reserve(kMaxBands);
        a.bandCounts.reserve(kMaxBands);
    }
    for (const uint32_t order : kFFTOrders)
        host->PrepareFFT(order);

    AddBoolParam(kFill, String("Spectrum Fill"), false, &fill_).StoreInConfig();
    AddBoolParam(kShowPeakHold, String("Spectrum Show Peak Hold"), false, &showPeakHold_);
    AddBoolParam(kFlipChannelPhase, String("Spectrum Flip Channel Phase"), false, &flipChannelPhase_).MakeTransient();
    // One callback serves every setting that restarts the analysis. Peak hold time has none, so
    // changing it leaves the running averages alone.
    const auto reconfigure = [this](uint32_t v) { OnAnalysisChanged(v); };
    AddEnumParam(kSpectrumType, String("Spectrum Type"), {0, 3}, kLinear, kTypeNames, &spectrumType_, reconfigure);
    AddEnumParam(kAverageWindow, String("Spectrum Average Window Size"), {0, 5}, kRealTime, kAverageNames,
                 &averageWindow_, reconfigure);
    AddEnumParam(kWindowSize, String("Spectrum Window Size"), {0, 4}, 3, kSizeNames, &windowSize_, reconfigure);
    AddEnumParam(kOverlap, String("Spectrum Overlap"), {0, 3}, 1, kOverlapNames, &overlap_, reconfigure);
    AddEnumParam(kWindowType, String("Spectrum Window Type"), {0, 4}, kHann, kWindowNames, &windowType_, reconfigure);
    AddEnumParam(kPeakHoldTime, String("Spectrum Peak Hold Time"), {0, 5}, 2, kHoldNames, &peakHoldTime_);
    AddFloatParam(kPreDelay, String("Pre Spectrum Delay Time"), {0.0f, 0.0f}, 0.0f, &preDelay_, [this](float frames) {
        OnPreDelayChanged(frames);
    }).StoreInConfig();
    AddEnumParam(kDisplayMode, String("Spectrum Display Mode"), {0, 6}, 0, kDisplayNames, &displayMode_, reconfigure)
        .StoreInConfig();
    FinishParamRegistration();
    // ConfigureFFTSize comes first because ConfigureAveraging reads the value count it sets. The
    // defaults already agree: window size 3 and effective size index 3 both mean 4096 points.
    ConfigureFFTSize();
    ConfigureOverlap();
    ConfigureAveraging();

    // Created after the reserves above, because SizeResult takes its lengths from the capacity of
    // the value buffers.
    resultsDelegate_ = ResultsDelegate::Create(this, meterName.ValueOr(String("Spectrum meter stream")),
                                               [this](SpectrumMeterResult* r) { SizeResult(r); });
}

Spectrum::~Spectrum() = default;

void Spectrum::AddAnalyzerListener(uint32_t index)
{
    if (index < 4)
        analyzers_[index].listeners.fetch_add(1, std::memory_order_relaxed);
}

void Spectrum::RemoveAnalyzerListener(uint32_t index)
{
    if (index >= 4)
        return;
    // A failed exchange reloads count, so the loop tests the fresh value again. The count
    // therefore stops at zero even when removals outnumber additions.
    int32_t count = analyzers_[index].listeners.load(std::memory_order_relaxed);
    while (count > 0 && !analyzers_[index].listeners.compare_exchange_weak(count, count - 1)) {}
}

// With 4096 points and 50 % overlap the result is 4096 - 2048 = 2048 samples. Out-of-range
// settings are clamped to the last table entry.
uint32_t Spectrum::ComputeHopSize(int32_t side) const
{
    const uint32_t n = kFFTSizes[std::min<uint32_t>(GetEnumParamValue(side, kWindowSize), 4)];
    const float overlap = kOverlaps[std::min<uint32_t>(GetEnumParamValue(side, kOverlap), 3)];
    return static_cast<uint32_t>(std::lround(double(n) - double(overlap) * n));
}

// Sized by capacity, not by the current value count, so one result fits any later setting and
// Publish can copy into it without allocating.
void Spectrum::SizeResult(SpectrumMeterResult* result) const
{
    std::vector<float>* sequences[] = {&result->mid, &result->side, &result->left, &result->right};
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i)
        sequences[i]->resize(analyzers_[i].values.capacity());
}

uint32_t Spectrum::GetEffectiveFFTSize() const
{
    return kFFTSizes[effectiveSizeIndex_];
}

void Spectrum::OnAnalysisChanged(uint32_t)
{
    // Band types run at 8192 points whatever the window size setting says. The index must be set
    // before the three steps below, which all read the size through it.
    effectiveSizeIndex_ = spectrumType_ != kLinear ? 4 : std::min<uint32_t>(windowSize_, 4);
    ConfigureFFTSize();
    ConfigureOverlap();
    ConfigureAveraging();
}

// The ring length is the delay in samples, and an empty ring means no delay. Reassigning clears
// what was waiting, so a change starts with silence for the length of the new delay.
void Spectrum::OnPreDelayChanged(float frames)
{
    for (PreDelayLine& line : preDelayLines_) {
        line.ring.assign(static_cast<size_t>(std::max(0.0f, frames)), 0.0f);
        line.position = 0;
    }
}

void Spectrum::ConfigureFFTSize()
{
    const uint32_t n = GetEffectiveFFTSize();
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
        ChannelAnalyzer& a = analyzers_[i];
        a.input.resize(n);
        // The fill must restart with the size. One left over from a larger frame could exceed n,
        // and the unsigned n - fill in ProcessAudio would wrap to a huge chunk.
        a.fill = 0;
        a.valueCount = ValueCountFor(spectrumType_, n);
        a.values.assign(a.valueCount, 0.0f);
        a.accumulator.assign(a.valueCount, 0.0f);
        a.framesInGroup = 0;
        a.frameTotal = 0.0f;
        a.newData = true;
    }
}

void Spectrum::ConfigureOverlap()
{
    const uint32_t n = GetEffectiveFFTSize();
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
        ChannelAnalyzer& a = analyzers_[i];
        // The fractions are multiples of an eighth, so the product is exact. It also stays below
        // n, which leaves room after each frame and keeps the loop in ProcessAudio moving.
        a.overlapSamples = static_cast<uint32_t>(float(n) * kOverlaps[std::min<uint32_t>(overlap_, 3)]);
    }
}

void Spectrum::ConfigureAveraging()
{
    const uint32_t n = GetEffectiveFFTSize();
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
        ChannelAnalyzer& a = analyzers_[i];
        a.ringIndex = 0;
        a.ringFill = 0;
        // Real time and infinite averaging need no past groups: the first keeps a falling peak,
        // the second a mean weighted by the frame count.
        if (averageWindow_ == kRealTime || averageWindow_ == kInfinite) {
            a.rows.clear();
            a.history.clear();
            continue;
        }
        const double hop = std::trunc((1.0 - kOverlaps[std::min<uint32_t>(overlap_, 3)]) * n);
        const uint32_t slots = SlotsFor(GetSampleRate(), kAverageMs[averageWindow_] * 0.001, hop);
        // The history is one block cut into slots of valueCount floats, with rows pointing at
        // their starts. The pointers are rebuilt each time because the row length changes with the
        // value count.
        a.history.assign(size_t(slots) * a.valueCount, 0.0f);
        a.rows.resize(slots);
        for (uint32_t s = 0; s < slots; ++s)
            a.rows[s] = a.history.data() + size_t(s) * a.valueCount;
    }
}

void Spectrum::OnReset()
{
    // Clears sample and average contents; the three steps after it also restart the fill and the
    // ring positions. The cached window stays, as it depends only on type and size.
    for (ChannelAnalyzer& a : analyzers_) {
        a.frameTotal = 0.0f;
        std::fill(a.input.begin(), a.input.end(), 0.0f);
        std::fill(a.history.begin(), a.history.end(), 0.0f);
        std::fill(a.values.begin(), a.values.end(), 0.0f);
        std::fill(a.accumulator.begin(), a.accumulator.end(), 0.0f);
        a.framesInGroup = 0;
    }
    ConfigureFFTSize();
    ConfigureOverlap();
    ConfigureAveraging();
}

// Gives 1, 2, 2 and 4 frames for 1, 3, 5 and 10 seconds. The lower bound of 1 covers real time and
// infinite, whose table entries would give 0, a divisor Fold could not use.
uint32_t Spectrum::FramesPerGroup() const
{
    const float ms = kAverageMs[std::min<uint32_t>(averageWindow_, 5)];
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(ms * 4.0 / 10000.0)));
}

void Spectrum::ProcessAudio(uint32_t frames, float** channels)
{
    // The listeners are sampled once per block, so an analyzer does not switch between analysed
    // and skipped halfway through it.
    bool active[4] = {};
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i)
        active[i] = analyzers_[i].listeners.load(std::memory_order_acquire) != 0;

    const uint32_t channelCount = static_cast<uint32_t>(delayed_.size());
    // The delayed copies hold one maximum-size block, so the clamp keeps writes within them.
    frames = std::min<uint32_t>(frames, channelCount > 0 ? uint32_t(delayed_[0].size()) : 0);
    for (uint32_t c = 0; c < channelCount; ++c) {
        PreDelayLine& line = preDelayLines_[c];
        float* out = delayed_[c].data();
        if (line.ring.empty()) {
            std::copy_n(channels[c], frames, out);
            continue;
        }
        // Reading before writing makes the delay equal to the ring length: with a ring of 3, the
        // sample written at step 0 comes out at step 3.
        for (uint32_t i = 0; i < frames; ++i) {
            out[i] = line.ring[line.position];
            line.ring[line.position] = channels[c][i];
            if (++line.position == line.ring.size())
                line.position = 0;
        }
    }

    // Tested only after the delay lines have run, so they stay in time with the audio while the
    // display is off.
    if (!IsEnabled() || frames == 0 || channelCount == 0)
        return;
    const uint32_t n = GetEffectiveFFTSize();
    uint32_t done = 0;
    // A block may complete several frames. Each pass takes no more than the smallest room left in
    // any buffer, so no frame overruns and every completed frame is handled before more samples
    // arrive.
    while (done < frames) {
        uint32_t chunk = frames - done;
        for (uint32_t i = 0; i < AnalyzersInUse(); ++i)
            chunk = std::min(chunk, n - analyzers_[i].fill);
        const float* l = delayed_[0].data() + done;
        if (channelCount < 2) {
            for (uint32_t i = 0; i < AnalyzersInUse(); ++i)
                std::copy_n(l, chunk, analyzers_[i].input.data() + analyzers_[i].fill);
        } else {
            const float* r = delayed_[1].data() + done;
            float* mid = analyzers_[kMid].input.data() + analyzers_[kMid].fill;
            for (uint32_t k = 0; k < chunk; ++k)
                mid[k] = (l[k] + r[k]) * inverseChannelCount_;
            if (mode_ == 0) {
                float* side = analyzers_[kSide].input.data() + analyzers_[kSide].fill;
                for (uint32_t k = 0; k < chunk; ++k)
                    side[k] = (r[k] * -1.0f + l[k]) * inverseChannelCount_;
                std::copy_n(l, chunk, analyzers_[kLeft].input.data() + analyzers_[kLeft].fill);
                std::copy_n(r, chunk, analyzers_[kRight].input.data() + analyzers_[kRight].fill);
            }
        }
        bool analysed = false;
        for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
            ChannelAnalyzer& a = analyzers_[i];
            a.fill += chunk;
            if (a.fill < n)
                continue;
            if (active[i]) {
                Analyze(a);
                analysed = true;
            } else {
                // A skipped analyzer still rewinds to the overlap position, as Analyze does. This
                // keeps all fills equal, so an idle buffer does not shorten the chunks of the
                // others.
                a.fill = a.overlapSamples;
            }
        }
        if (analysed)
            Publish();
        done += chunk;
    }
}

void Spectrum::Publish()
{
    // Between subscriptions the UI thread owns the lists, the waiting result included.
    if (!resultsDelegate_->IsPublishing())
        return;
    MeterResultManager<SpectrumMeterResult>& manager = resultsDelegate_->GetManager();
    std::vector<SpectrumMeterResult*>& ready = manager.GetReadyList();
    SpectrumMeterResult* result = nullptr;
    // The newest waiting result is overwritten, so at most one waits between hand-overs.
    if (!ready.empty()) {
        // Reusing the waiting result leaves the sequences that are not copied below as they were.
        // If none waits and none is due, the values stay marked as new and keep accumulating for a
        // later call.
        result = ready.back();
        ready.pop_back();
    } else if (resultsDelegate_->IsDue()) {
        result = manager.AcquireResult();
    }
    if (result == nullptr)
        return;
    std::vector<float>* sequences[] = {&result->mid, &result->side, &result->left, &result->right};
    for (uint32_t i = 0; i < AnalyzersInUse(); ++i) {
        ChannelAnalyzer& a = analyzers_[i];
        if (a.listeners.load(std::memory_order_relaxed) == 0 || !a.newData)
            continue;
        const size_t count = std::min<size_t>(a.valueCount, sequences[i]->size());
        std::copy_n(a.values.data(), count, sequences[i]->data());
        a.newData = false;
        // Asks Analyze to let the real-time peaks fall before the next frame. Until a reading has
        // been taken they only rise, so a short peak between two readings is not lost.
        a.clearRequest = true;
    }
    // All analyzers in use are configured with the same count, so the first one speaks for the
    // rest.
    result->valueCount = analyzers_[0].valueCount;
    result->fftSize = kFFTSizes[std::min<uint32_t>(windowSize_, 4)];
    result->counter = 0;
    manager.PublishResult(result, 0, false);
}

void Spectrum::Analyze(ChannelAnalyzer& a)
{
    const uint32_t n = GetEffectiveFFTSize();
    if (a.clearRequest) {
        if (averageWindow_ == kRealTime) {
            // The fall rate is in dB per second. At 120 with a hop of 2048 at 48 kHz the fall is
            // 5.12 dB, a factor of about 0.55. The averaging modes skip this, as scaling would
            // corrupt their means.
            const double hop = double(n - a.overlapSamples);
            const float fall = float(std::pow(10.0, -0.05 * a.fallRate * hop / GetSampleRate()));
            for (float& v : a.values)
                v *= fall;
        }
        a.clearRequest = false;
    }
    // The windowed frame goes to the transform buffer and is transformed in place, so the
    // input keeps its raw samples and the overlap only has to move down.
    a.output.resize(n + 2);
    ApplyWindow(a);
    // Frame sizes are multiples of 256, so this counter ends each frame where it began. The second
    // guard covers n + 2 values and moves its own counter on by two per frame.
    AddGuard(a.output.data(), n, timeGuard_);
    Util::VecMath::RealFFTForward(GetElementHost()->GetFFT(kFFTOrders[effectiveSizeIndex_]), a.output.data(),
                                  a.output.data(), GetElementHost()->GetFFTWorkBuffer());
    AddGuard(a.output.data(), a.output.size(), spectrumGuard_);
    switch (spectrumType_) {
    case kThirdOctave:
        ComputeBandSpectrum(a, kThirdOctaveEdges.data(), 32);
        break;
    case kCritical:
        ComputeBandSpectrum(a, kCriticalEdges, 26);
        break;
    case kFullOctave:
        ComputeBandSpectrum(a, kOctaveEdges, 11);
        break;
    default:
        ComputeLinearSpectrum(a);
        break;
    }
    a.newData = true;
    // The copy moves data towards the start, so running forwards is correct even where the ranges
    // overlap: at 87.5 % of 8192 points, 7168 samples move down by 1024.
    if (a.overlapSamples != 0)
        std::copy_n(a.input.data() + (n - a.overlapSamples), a.overlapSamples, a.input.data());
    a.fill = a.overlapSamples;
}

void Spectrum::ApplyWindow(ChannelAnalyzer& a)
{
    const uint32_t n = GetEffectiveFFTSize();
    // The window is cached per analyzer and rebuilt only when its type or length changes. The
    // initial type of 5 matches no setting, which forces the first build.
    if (a.windowType != windowType_ || a.window.size() != n) {
        a.window.assign(n, 1.0f);
        const double c = (n - 1) / 2.0;
        double squares = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            const double x = 2.0 * std::numbers::pi * i / (n - 1);
            double w = 1.0;
            switch (windowType_) {
            case kHamming:
                w = 0.54 - 0.46 * std::cos(x);
                break;
            case kBlackman:
                w = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
                break;
            case kBartlett:
                // A triangle that is zero at both ends. For 512 points c is 255.5, so samples 255
                // and 256 both get about 0.998.
                w = i <= c ? i / c : 2.0 - i / c;
                break;
            case kKaiser: {
                const double beta = 12.0 * (n - 1) / n;
                // r runs from -1 to 1 across the frame. Rounding could push 1 - r * r just below
                // zero at the ends, and the clamp keeps the square root defined.
                const double r = (i - c) / c;
                w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(beta);
                break;
            }
            default:
                w = 0.5 - 0.5 * std::cos(x);
                break;
            }
            a.window[i] = float(w);
            squares += w * w;
        }
        // The squared coefficients sum to N.
        const float scale = squares > 0.0 ? float(std::sqrt(double(n) / squares)) : 1.0f;
        // Equal window power keeps the mean level of white noise in a bin the same for every
        // window type.
        for (float& w : a.window)
            w *= scale;
        a.windowType = windowType_;
    }
    for (uint32_t i = 0; i < n; ++i)
        a.output[i] = a.input[i] * a.window[i];
}

void Spectrum::Fold(ChannelAnalyzer& a, uint32_t i, float x)
{
    float& v = a.values[i];
    if (averageWindow_ == kRealTime) {
        v = std::max(v, x);
        return;
    }
    if (averageWindow_ == kInfinite) {
        // A running mean in which every past frame weighs the same. With three frames at 0.2 and a
        // new 0.6 the result is (3 * 0.2 + 0.6) / 4 = 0.3. EndFrame raises the total, so all
        // values of a frame use the same weight.
        v = (a.frameTotal * v + x) / (a.frameTotal + 1.0f);
        return;
    }
    // Frames are summed until the group is full, so the shown value changes only on the last frame
    // of a group.
    a.accumulator[i] += x;
    if (!IsGroupEnd(a) || a.rows.empty())
        return;
    const float group = a.accumulator[i] / float(FramesPerGroup());
    const float k = float(a.ringFill);
    // Once the ring is full, ringIndex points at the oldest group, which is swapped for the new
    // one. With 4 slots, a mean of 0.5, an old group of 0.3 and a new one of 0.7, the result is
    // (2.0 - 0.3 + 0.7) / 4 = 0.6. Before that, the mean grows by one group at a time.
    if (a.ringFill == a.rows.size())
        v = (v * k - a.rows[a.ringIndex][i] + group) / k;
    else
        v = (k * v + group) / (k + 1.0f);
    a.rows[a.ringIndex][i] = group;
}

// Runs once after all values of a frame are folded, because Fold reads the same ring position and
// counts for every index.
void Spectrum::EndFrame(ChannelAnalyzer& a)
{
    if (averageWindow_ == kRealTime)
        return;
    if (averageWindow_ == kInfinite) {
        a.frameTotal += 1.0f;
        return;
    }
    const uint32_t slots = static_cast<uint32_t>(a.rows.size());
    // The group test must come before framesInGroup is raised, since IsGroupEnd looks at the count
    // without the current frame.
    if (IsGroupEnd(a) && slots > 0) {
        a.ringFill = std::min(a.ringFill + 1, slots);
        a.ringIndex = (a.ringIndex + 1) % slots;
    }
    if (++a.framesInGroup >= FramesPerGroup()) {
        std::fill(a.accumulator.begin(), a.accumulator.end(), 0.0f);
        a.framesInGroup = 0;
    }
}

void Spectrum::ComputeLinearSpectrum(ChannelAnalyzer& a)
{
    const uint32_t n = GetEffectiveFFTSize();
    const float scale = 2.0f / float(n);
    if (averageWindow_ == kRealTime) {
        // The common case, in one pass the compiler can vectorise.
        const uint32_t count = std::min(n / 2 + 1, a.valueCount);
        const float* bins = a.output.data();
        float* values = a.values.data();
        for (uint32_t k = 0; k < count; ++k) {
            const float re = bins[2 * k];
            const float im = bins[2 * k + 1];
            values[k] = std::max(values[k], std::sqrt(re * re + im * im) * scale);
        }
        // EndFrame can be skipped here because it does nothing in real-time mode.
        return;
    }
    for (uint32_t k = 0; k <= n / 2 && k < a.valueCount; ++k) {
        const float re = a.output[2 * k];
        const float im = a.output[2 * k + 1];
        Fold(a, k, std::sqrt(re * re + im * im) * scale);
    }
    EndFrame(a);
}

// Walks the bins upwards once, keeping a running mean of power per band, and folds the square root
// of that mean when a band is complete. The last entry of the edge table only opens a band, which
// collects everything above it up to half the rate.
void Spectrum::ComputeBandSpectrum(ChannelAnalyzer& a, const float* edges, uint32_t bands)
{
    const uint32_t n = GetEffectiveFFTSize();
    a.bandSums.assign(bands, 0.0f);
    a.bandCounts.assign(bands, 0);
    bool backFilled[kMaxBands] = {};
    // Kept as the display has always had it: the width of N / 2 + 1 bins over half the rate.
    const float w = float(GetSampleRate() * 0.5 / (n * 0.5 + 1.0));
    const float norm = 4.0f / (float(n) * float(n));
    uint32_t j = 0;
    bool started = false;
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const float f = float(k) * w;
        if (!started) {
            // Bins at or below the first edge, DC among them, belong to no band.
            if (!(f > edges[0]))
                continue;
            started = true;
        }
        // May step over several edges at once where bands are narrower than a bin.
        while (j + 1 < bands && f > edges[j + 1])
            ++j;
        const float re = a.output[2 * k];
        const float im = a.output[2 * k + 1];
        // norm is (2 / n) squared. The first and last bins have no mirrored partner, so the
        // quarter takes back the doubling of amplitude.
        const float p = (k == 0 || k == n / 2) ? re * re * 0.25f * norm : (re * re + im * im) * norm;
        a.bandSums[j] = (float(a.bandCounts[j]) * a.bandSums[j] + p) / float(a.bandCounts[j] + 1);
        ++a.bandCounts[j];
        // A band that no bin fell into borrows from the one below it, or from band 1 if it is band
        // 0. With third octaves at 96 kHz the bins lie 11.7 apart: 23.4 falls in band 0 and 35.1
        // in band 2, so band 1 copies band 0.
        if (j > 0 && a.bandCounts[j - 1] == 0) {
            const uint32_t from = j == 1 ? j : j - 2;
            a.bandSums[j - 1] = a.bandSums[from];
            a.bandCounts[j - 1] = a.bandCounts[from];
            backFilled[j - 1] = true;
        }
        const bool last = j + 1 == bands;
        // A band is complete when the next bin would reach its upper edge; the last band has none
        // and closes at the final bin.
        const bool complete = last ? k == n / 2 : !(f + w < edges[j + 1]);
        if (!complete)
            continue;
        Fold(a, j, std::sqrt(a.bandSums[j]));
        if (j > 0 && backFilled[j - 1]) {
            const uint32_t from = j == 1 ? j : j - 2;
            // The borrowing band was not folded itself, so it takes the finished value of its
            // source. On a group's last frame its history slot is copied too, to match that
            // source. This relies on EndFrame not having moved the ring yet.
            a.values[j - 1] = a.values[from];
            if (averageWindow_ != kRealTime && averageWindow_ != kInfinite && IsGroupEnd(a) && !a.rows.empty())
                a.rows[a.ringIndex][j - 1] = a.rows[a.ringIndex][from];
        }
    }
    EndFrame(a);
}

} // namespace DSP::Meter::SpectrumMeter
