/*
 * Reduces a mono signal to one root frequency and its note name. Feed queues samples and passes
 * overlapping windows to AnalyseWindow, which picks a lag from the autocorrelation and adds the
 * window's energy to a one-cent bin; GetRootFrequency then smooths that histogram and takes its
 * peak. Init must run first because it sizes the buffers for the sample rate and empties the
 * histogram; before it, Feed does nothing.
 */
#include "vesk/synth/pools/RootNoteDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace DSP::Vesk {

namespace {

constexpr double kMinimumFrequency = 30.0;
constexpr double kMaximumFrequency = 4000.0;
constexpr int kSmoothingWidth = 101;

// Cents above MIDI note 0, 100 to a semitone: 440 Hz gives 6900.
double Cents(double frequency)
{
    return 1200.0 * std::log2(frequency / RootNoteDetector::kMidiNoteZero);
}

} // namespace

RootNoteDetector::RootNoteDetector() = default;

RootNoteDetector::~RootNoteDetector() = default;

void RootNoteDetector::Init(float sampleRate)
{
    sampleRate_ = sampleRate;
    // At 48 kHz this gives a window of 7200 samples, a hop of 3600 and lags from 12 to 1600.
    windowLength_ = uint32_t(std::max(0.0f, std::trunc(0.15f * sampleRate)));
    hop_ = windowLength_ / 2;
    minimumLag_ = uint32_t(sampleRate / float(kMaximumFrequency));
    maximumLag_ = uint32_t(sampleRate / float(kMinimumFrequency));
    const uint32_t N = windowLength_;
    const uint32_t L = maximumLag_;
    // Feed leaves fewer than N samples behind, so the extra second guarantees room and its loop
    // keeps advancing.
    queue_.Configure(N + uint32_t(sampleRate), 0, true);
    correlator_.Init(int(N), int(L + 2));
    window_.resize(N);
    for (uint32_t i = 0; i < N; ++i)
        window_[i] = float(1.0 - std::cos(2.0 * std::numbers::pi * (i + 0.5) / N));
    lagWeights_.resize(L);
    for (uint32_t i = 0; i < L; ++i)
        lagWeights_[i] = float(1.0 + 4.0 * (1.0 - std::cos(i * std::numbers::pi / (2.0 * N))));
    frame_.assign(N, 0.0f);
    lags_.assign(std::max(N, L + 2), 0.0f);
    // One bin per cent between the limits: 10721 - 2251 = 8470 bins, the first matching
    // kFirstBinCents.
    const long bins = std::lround(Cents(kMaximumFrequency)) - std::lround(Cents(kMinimumFrequency));
    histogram_.assign(size_t(std::max(bins, 1L)), 0.0);
}

void RootNoteDetector::Feed(const float* samples, uint32_t count)
{
    const uint32_t N = windowLength_;
    if (N == 0 || hop_ == 0)
        return;
    while (count > 0) {
        const uint32_t room = queue_.GetLength() - queue_.GetFill();
        const uint32_t take = std::min(count, room);
        queue_.Append(samples, take);
        samples += take;
        count -= take;
        uint32_t windows = 0;
        // With 14400 samples queued at 48 kHz, windows start at 0, 3600 and 7200; 10800 are
        // consumed and 3600 stay for the next overlap.
        while (uint64_t(windows) * hop_ + N <= queue_.GetFill()) {
            AnalyseWindow(queue_.GetData() + size_t(windows) * hop_);
            ++windows;
        }
        queue_.Consume(windows * hop_);
    }
}

void RootNoteDetector::AnalyseWindow(const float* samples)
{
    const uint32_t N = windowLength_;
    const uint32_t L = maximumLag_;
    for (uint32_t i = 0; i < N; ++i)
        frame_[i] = samples[i] * window_[i];
    float* r = lags_.data();
    correlator_.AutoCorrelate(frame_.data(), r, int(L + 1), int(N), false);
    // The correlator flattens the window's taper per lag. Flat, a periodic frame
    // scores every odd multiple of its period as high as the period itself, and the
    // lag weights then pick the longest (440 Hz read as 34 Hz). The taper is kept:
    // the weights only lean against it.
    const float* norms = correlator_.GetLagNorms() + correlator_.GetFrameLength();
    for (uint32_t i = 0; i <= L + 1; ++i)
        r[i] /= norms[i];
    for (uint32_t i = 0; i < L; ++i)
        r[i] *= lagWeights_[i];

    // Past the initial descent from lag 0.
    const uint32_t limit = (L + minimumLag_) / 2;
    uint32_t i = 1;
    bool rose = false;
    for (;; ++i) {
        // The negated test also stops on equal values, so a silent frame ends the walk at once
        // instead of running to the limit.
        if (!(r[i - 1] > r[i])) {
            rose = true;
            break;
        }
        if (!(i < limit))
            break;
    }
    const uint32_t descentEnd = rose ? i - 1 : i;
    const uint32_t s = std::max(descentEnd, minimumLag_);

    auto peakSum = [r](uint32_t j) { return 1.5f * r[j] + (j >= 1 ? r[j - 1] : r[0]) + r[j + 1]; };
    uint32_t best = s;
    float bestScore = 0.0f;
    for (uint32_t j = s; j <= L; ++j) {
        // Taking off half the sum at half the lag avoids answers an octave too low: if T and 2T
        // both sum to 3.0 and T/2 to -1.0, T scores 3.5 and 2T only 1.5.
        const float score = peakSum(j) - 0.5f * peakSum(j / 2);
        if (score > bestScore) {
            bestScore = score;
            best = j;
        }
    }
    if (best >= 1) {
        const uint32_t from = best - 1;
        uint32_t top = from;
        for (uint32_t k = from + 1; k <= best + 1; ++k)
            if (r[k] > r[top])
                top = k;
        best = top;
    }
    best = std::min(best, L + 1);
    if (best == 0)
        best = 1;

    double lag = best;
    if (best > minimumLag_ && best < L) {
        // A parabola through three points refines the lag: neighbours 0.8 and 0.9 around 1.0 give
        // c = 0.3 and a shift of 0.1 / 0.6 = 0.17 lag.
        const double c = 2.0 * r[best] - r[best + 1] - r[best - 1];
        if (c != 0.0)
            lag = std::clamp(best + (double(r[best + 1]) - r[best - 1]) / (2.0 * c), best - 1.0, best + 1.0);
    }
    const double frequency = double(sampleRate_) / lag;
    // 440 Hz lands in bin 6900 - 2251 = 4649; the clamp keeps 4000 Hz, one past the end, in the
    // last bin.
    const long bin = std::lround(Cents(frequency)) - kFirstBinCents;
    histogram_[size_t(std::clamp<long>(bin, 0, long(histogram_.size()) - 1))] += r[0];
}

double RootNoteDetector::GetRootFrequency() const
{
    const long count = long(histogram_.size());
    std::array<double, kSmoothingWidth> weights;
    for (int k = 0; k < kSmoothingWidth; ++k)
        weights[size_t(k)] = (1.0 - std::cos(std::numbers::pi * (2 * k + 1) / kSmoothingWidth)) / kSmoothingWidth;
    const long half = kSmoothingWidth / 2;
    long bestIndex = 0;
    double bestValue = -1.0;
    for (long m = 0; m < count; ++m) {
        double sum = 0.0;
        for (long k = 0; k < kSmoothingWidth; ++k) {
            long j = m + k - half;
            if (j < 0)
                j = -j; // reflected about the first bin
            if (j < count)
                sum += weights[size_t(k)] * histogram_[size_t(j)];
        }
        // Strictly greater, so ties keep the lower bin; a histogram of zeros ends at bin 0, about
        // 30 Hz.
        if (sum > bestValue) {
            bestValue = sum;
            bestIndex = m;
        }
    }
    return kMidiNoteZero * std::exp2(double(bestIndex + kFirstBinCents) / 1200.0);
}

String RootNoteDetector::NoteNameForFrequency(double frequency)
{
    static constexpr const char* kNames[12] = {"C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                               "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B"};
    if (!(frequency >= 15.0 && frequency <= 20000.0))
        return String();
    // 440 Hz gives n = 57, octave 4 and name 9, so A4; the max lifts 15 Hz, which would round
    // below zero, to C0.
    const long n = std::lround(std::max(0.0, (std::log(frequency) - 2.79432561925334) / 0.05776226504666));
    if (n / 12 >= 9)
        return String();
    return String("%1%2").ArgCString(kNames[n % 12]).ArgInt(int(n / 12));
}

} // namespace DSP::Vesk
