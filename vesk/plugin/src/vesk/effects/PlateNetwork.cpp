#include "vesk/effects/PlateNetwork.h"

#include "dsp/blocks/FilterDesign.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace DSP::Reverb {

namespace {

// Milliseconds at size 1: the published plate's sample counts at its 29761 Hz rate.
constexpr double kInputDiffuserMs[4] = {4.7713451, 3.5953093, 12.734787, 9.3074827};
constexpr double kDecayDiffuserMs[2] = {22.579885, 30.509727};
constexpr double kTappedAllpassMs[2] = {60.48184, 89.244316};
constexpr double kTappedAllpassTapsMs[2][2] = {{6.28, 41.26}, {6.28, 11.26}};
constexpr double kFirstDelayMs[2] = {149.62535, 141.69551};
constexpr double kFirstDelayTapsMs[2][3] = {{66.87, 11.86, 121.87}, {8.94, 99.93, 70.93}};
constexpr double kSecondDelayMs[2] = {124.9958, 106.28003};
constexpr double kSecondDelayTapsMs[2][2] = {{35.82, 89.82}, {67.07, 4.07}};

constexpr double kMaxPreDelayMs = 200.0;
// 10^-1.5: the decay gain reaches it over one tank loop per decay time.
constexpr double kDecayFloor = 0.031622776601683794;
constexpr double kDampingCorner = 6000.0;
constexpr double kBassCorner = 150.0;

uint32_t RoundedSamples(double ms, double rate, double size)
{
    return uint32_t(std::max(0.0, std::round(ms * 0.001 * rate * size)));
}

double DecayPower(double exponentNumerator, double denominator)
{
    return denominator == 0.0 ? 0.0 : std::pow(kDecayFloor, exponentNumerator / denominator);
}

} // namespace

void DampingSection::SetCoefficients(const double* section)
{
    double c[6];
    std::copy(section, section + 6, c);
    // Normalised once on the way in and again as the state loads them, as the filter does.
    if (c[3] != 0.0) {
        const double a0 = c[3];
        for (double& value : c)
            value /= a0;
    }
    const double a0 = c[3] != 0.0 ? c[3] : 1.0;
    b0 = c[0] / a0;
    b1 = c[1] / a0;
    b2 = c[2] / a0;
    a1 = c[4] / a0;
    a2 = c[5] / a0;
}

PlateNetwork::PlateNetwork(float sampleRate)
    : sampleRate_(sampleRate), inputFilter_(std::make_unique<SmoothIIRFilter>(sampleRate, 2, nullptr, 1)),
      // The longest pre-delay fits: the ring holds the range end itself.
      preDelay_(RoundedSamples(kMaxPreDelayMs, sampleRate, 1.0), 128),
      inputDiffusers_ {TappedDelayLine(Samples(kInputDiffuserMs[0], kMaxSize)),
                       TappedDelayLine(Samples(kInputDiffuserMs[1], kMaxSize)),
                       TappedDelayLine(Samples(kInputDiffuserMs[2], kMaxSize)),
                       TappedDelayLine(Samples(kInputDiffuserMs[3], kMaxSize))},
      decayDiffusers_ {TappedDelayLine(Samples(kDecayDiffuserMs[0], kMaxSize)),
                       TappedDelayLine(Samples(kDecayDiffuserMs[1], kMaxSize))},
      tappedAllpasses_ {TappedDelayLine(Samples(kTappedAllpassMs[0], kMaxSize)),
                        TappedDelayLine(Samples(kTappedAllpassMs[1], kMaxSize))},
      firstDelays_ {TappedDelayLine(Samples(kFirstDelayMs[0], kMaxSize)),
                    TappedDelayLine(Samples(kFirstDelayMs[1], kMaxSize))},
      secondDelays_ {TappedDelayLine(Samples(kSecondDelayMs[0], kMaxSize)),
                     TappedDelayLine(Samples(kSecondDelayMs[1], kMaxSize))}
{
    decayGain_.coefficient = float(SmoothingCoefficient(0.05, sampleRate));
    SetSize(1.0f);
}

uint32_t PlateNetwork::Samples(double ms, float size) const
{
    return RoundedSamples(ms, sampleRate_, size);
}

uint32_t PlateNetwork::GetLineLength(int line) const
{
    const TappedDelayLine* lines[] = {&firstDelays_[0], &firstDelays_[1], &secondDelays_[0], &secondDelays_[1]};
    return lines[line]->GetLength();
}

void PlateNetwork::SetPreDelay(uint32_t samples)
{
    if (samples == 0)
        samples = 1;
    if (samples > preDelay_.GetMaxDelay())
        return;
    preDelay_.SetDelay(samples);
}

void PlateNetwork::SetInputBand(double lowCutoff, double highCutoff)
{
    double high[4];
    DesignHighpassOnePole(high, sampleRate_, lowCutoff, true);
    double low[4] = {1.0, 0.0, 1.0, 0.0};
    if (0.5 * sampleRate_ > highCutoff)
        DesignLowpassOnePole(low, sampleRate_, highCutoff, true);
    const double section[6] = {high[0] * low[0], high[0] * low[1] + high[1] * low[0], high[1] * low[1],
                               high[2] * low[2], high[2] * low[3] + high[3] * low[2], high[3] * low[3]};
    inputFilter_->SetCoefficients(section);
}

void PlateNetwork::SetInputDiffusion(float first, float second)
{
    inputDiffusers_[0].coefficient = inputDiffusers_[1].coefficient = first;
    inputDiffusers_[2].coefficient = inputDiffusers_[3].coefficient = second;
}

void PlateNetwork::SetDecayDiffusion(float value)
{
    decayDiffusers_[0].coefficient = decayDiffusers_[1].coefficient = -value;
}

void PlateNetwork::SetSize(float s)
{
    for (int i = 0; i < 4; ++i)
        inputDiffusers_[i].SetLength(Samples(kInputDiffuserMs[i], s));
    for (int t = 0; t < 2; ++t) {
        decayDiffusers_[t].SetLength(Samples(kDecayDiffuserMs[t], s));
        tappedAllpasses_[t].SetLength(Samples(kTappedAllpassMs[t], s));
        for (uint32_t k = 0; k < 2; ++k)
            tappedAllpasses_[t].SetTap(k, Samples(kTappedAllpassTapsMs[t][k], s));
        firstDelays_[t].SetLength(Samples(kFirstDelayMs[t], s));
        for (uint32_t k = 0; k < 3; ++k)
            firstDelays_[t].SetTap(k, Samples(kFirstDelayTapsMs[t][k], s));
        secondDelays_[t].SetLength(Samples(kSecondDelayMs[t], s));
        for (uint32_t k = 0; k < 2; ++k)
            secondDelays_[t].SetTap(k, Samples(kSecondDelayTapsMs[t][k], s));
    }
    pieceLimit_ = kPiece;
    for (const auto& line : inputDiffusers_)
        pieceLimit_ = std::min(pieceLimit_, line.RunLimit());
    for (int t = 0; t < 2; ++t)
        for (const TappedDelayLine* line :
             {&decayDiffusers_[t], &tappedAllpasses_[t], &firstDelays_[t], &secondDelays_[t]})
            pieceLimit_ = std::min(pieceLimit_, line->RunLimit());
}

void PlateNetwork::UpdateDecay(double T, double b, double c)
{
    const double rate = sampleRate_;
    const double L = 0.5 * double(firstDelays_[0].GetLength() + firstDelays_[1].GetLength() +
                                  secondDelays_[0].GetLength() + secondDelays_[1].GetLength());
    if (T == decayKey_[0] && b == decayKey_[1] && c == decayKey_[2] && L == decayKey_[3])
        return;
    decayKey_[0] = T;
    decayKey_[1] = b;
    decayKey_[2] = c;
    decayKey_[3] = L;
    const double g = DecayPower(L, rate * T);
    decayGain_.SetTarget(float(g));
    const float diffusion2 = float(std::clamp(g + 0.15, 0.25, 0.5));
    tappedAllpasses_[0].coefficient = tappedAllpasses_[1].coefficient = diffusion2;

    // Highs: a one-pole low-pass whose extra loss at 6 kHz gives the damped decay.
    double C = 0.0;
    const double gh = DecayPower(L, rate * T * c);
    const double B = g > 0.0 ? gh / g : 1.0;
    if (B < 1.0) {
        const double B2 = B * B;
        const double G = std::max(1.0,
                                  (1.0 - std::cos(2.0 * std::numbers::pi * kDampingCorner / rate) * B2) / (1.0 - B2));
        C = std::clamp(G - std::sqrt(G * G - 1.0), 0.0, 0.999999);
    }
    // Lows: a first-order shelf at 150 Hz whose DC gain is gl / g.
    const double gl = DecayPower(L, T * b * rate);
    double K = 2.0 * std::numbers::pi * kBassCorner / rate;
    K = (1.0 - K) / (1.0 + K);
    const double D = g > 0.0 ? (1.0 - K) * (gl / g - 1.0) * 0.5 : 0.0;
    const double section[6] = {(1.0 + D) * (1.0 - C), (D - K) * (1.0 - C), 0.0, 1.0, -K - C, K * C};
    for (auto& filter : damping_)
        filter.SetCoefficients(section);
}

void PlateNetwork::FilterInput(uint32_t frames, double* samples)
{
    inputFilter_->ProcessBlock(frames, samples);
}

float PlateNetwork::RunTank(int tank, float x, float g)
{
    float v = decayDiffusers_[tank].ProcessAllpass(x);
    v = firstDelays_[tank].ProcessDelay(v) * g;
    // A tiny alternating offset keeps the tank out of the denormal range.
    v += counter_ < 0 ? -1e-10f : 1e-10f;
    ++counter_;
    v = damping_[tank].Process(v);
    v = tappedAllpasses_[tank].ProcessAllpass(v);
    v = secondDelays_[tank].ProcessDelay(v) * g;
    if (v > -1e-18f && v < 1e-18f)
        v = 0.0f;
    return v;
}

void PlateNetwork::ProcessSample(float x, float& left, float& right)
{
    float v = preDelay_.ProcessSample(x);
    for (auto& diffuser : inputDiffusers_)
        v = diffuser.ProcessAllpass(v);
    ProcessTanks(v, left, right);
}

bool PlateNetwork::InputStageAtRest(uint32_t frames, const float* x)
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < frames; ++i)
        bits |= std::bit_cast<uint32_t>(x[i]);
    if (!restSkipping_ || frames == 0 || bits != 0) {
        quietInputs_ = 0;
        nextLook_ = 0;
        return inputAtRest_ = false;
    }
    // The stage holds only +0 and takes +0: it writes +0 and gives +0 (the all-passes'
    // k * 0 and 0 - k * 0 are +0 for either sign of k), and stays so.
    if (inputAtRest_ && preDelay_.IsSteady())
        return true;
    quietInputs_ += frames;
    // A ring emptied by +0 inputs, or not: looked at once the pre-delay has had time to
    // empty, then every few thousand frames while the diffusers' tails die away.
    constexpr uint64_t kLookEvery = 4096;
    inputAtRest_ = false;
    if (quietInputs_ < preDelay_.GetMaxDelay() + 1 || quietInputs_ < nextLook_)
        return false;
    nextLook_ = quietInputs_ + kLookEvery;
    bool silent = preDelay_.IsSilent();
    for (const auto& diffuser : inputDiffusers_)
        silent = silent && diffuser.IsSilent();
    return inputAtRest_ = silent;
}

bool PlateNetwork::TanksAtRest(uint32_t frames, bool quiet)
{
    if (!quiet || !tankResting_ || frames == 0 || decayGain_.current != decayGain_.target) {
        quietTankFrames_ = 0;
        nextTankLook_ = 0;
        return tanksAtRest_ = false;
    }
    if (!tanksAtRest_) {
        // Looked at every few thousand frames: the offset's own level is far under the bound.
        constexpr uint64_t kLookEvery = 4096;
        quietTankFrames_ += frames;
        if (quietTankFrames_ < nextTankLook_)
            return false;
        nextTankLook_ = quietTankFrames_ + kLookEvery;
        if (!TanksBelow(kTankRestBound))
            return false;
        ClearTanks();
        tanksAtRest_ = true;
    }
    // The glide's first step ends its snap, as a running tank's does; it has arrived.
    decayGain_.Step();
    // The offset's phase moves on as if the tanks ran: two steps a frame.
    counter_ = int8_t(uint8_t(uint32_t(uint8_t(counter_)) + 2u * frames));
    return true;
}

bool PlateNetwork::TanksBelow(float bound) const
{
    bool below = std::fabs(tankOutputs_[0]) < bound && std::fabs(tankOutputs_[1]) < bound;
    for (int t = 0; t < 2 && below; ++t) {
        below = std::fabs(damping_[t].z1) < bound && std::fabs(damping_[t].z2) < bound &&
                decayDiffusers_[t].Peak() < bound && firstDelays_[t].Peak() < bound &&
                tappedAllpasses_[t].Peak() < bound && secondDelays_[t].Peak() < bound;
    }
    return below;
}

void PlateNetwork::ClearTanks()
{
    tankOutputs_[0] = tankOutputs_[1] = 0.0f;
    for (int t = 0; t < 2; ++t) {
        decayDiffusers_[t].Clear();
        tappedAllpasses_[t].Clear();
        firstDelays_[t].Clear();
        secondDelays_[t].Clear();
        damping_[t].Reset();
    }
}

void PlateNetwork::ProcessTanks(float v, float& left, float& right)
{
    const float g = decayGain_.Step();
    const float into0 = v + tankOutputs_[1];
    const float into1 = v + tankOutputs_[0];
    tankOutputs_[0] = RunTank(0, into0, g);
    tankOutputs_[1] = RunTank(1, into1, g);

    left = 0.6f *
           (firstDelays_[1].Tap(0) + firstDelays_[1].Tap(1) - tappedAllpasses_[1].Tap(0) + secondDelays_[1].Tap(0) -
            firstDelays_[0].Tap(0) - tappedAllpasses_[0].Tap(0) - secondDelays_[0].Tap(0));
    right = 0.6f *
            (firstDelays_[0].Tap(2) + firstDelays_[0].Tap(1) - tappedAllpasses_[0].Tap(1) + secondDelays_[0].Tap(1) -
             firstDelays_[1].Tap(2) - tappedAllpasses_[1].Tap(1) - secondDelays_[1].Tap(1));
}

void PlateNetwork::ProcessRun(uint32_t frames, const float* x, float* left, float* right)
{
    if (pieceLimit_ == 0) {
        // Lines too short for a run to stay clear of its own writes: a frame at a time.
        for (uint32_t i = 0; i < frames; ++i) {
            if (x)
                ProcessSample(x[i], left[i], right[i]);
            else
                ProcessTanks(0.0f, left[i], right[i]);
        }
        return;
    }
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(pieceLimit_, frames - done);
        ProcessPiece(n, x ? x + done : nullptr, left + done, right + done);
        done += n;
    }
}

void PlateNetwork::ProcessPiece(uint32_t n, const float* x, float* left, float* right)
{
    // Each line takes its samples in the order ProcessSample gives them, so every value is
    // the one the frame-by-frame loop computes; only the lines' turns are regrouped.
    float v[kPiece];
    if (x) {
        std::copy(x, x + n, v);
        preDelay_.ProcessBlock(n, v);
        for (auto& diffuser : inputDiffusers_)
            diffuser.AllpassRun(n, v, v);
    } else {
        std::fill_n(v, n, 0.0f);
    }
    float g[kPiece];
    for (uint32_t i = 0; i < n; ++i)
        g[i] = decayGain_.Step();
    // into[t][i]: tank t's input at frame i, the diffused sample plus the other tank's
    // output of the frame before, which its second delay holds already.
    float into[2][kPiece];
    for (int t = 0; t < 2; ++t) {
        const TappedDelayLine& other = secondDelays_[1 - t];
        into[t][0] = v[0] + tankOutputs_[1 - t];
        for (uint32_t i = 1; i < n; ++i) {
            float y = other.Ahead(i - 1) * g[i - 1];
            if (y > -1e-18f && y < 1e-18f)
                y = 0.0f;
            into[t][i] = v[i] + y;
        }
    }
    // The offset's sign follows the counter, which steps once per tank and frame.
    const auto counter = uint8_t(counter_);
    float w[2][kPiece];
    for (int t = 0; t < 2; ++t) {
        decayDiffusers_[t].AllpassRun(n, into[t], into[t]);
        firstDelays_[t].DelayRun(n, into[t], w[t]);
        for (uint32_t i = 0; i < n; ++i) {
            const auto phase = int8_t(uint8_t(counter + 2u * i + uint32_t(t)));
            w[t][i] = w[t][i] * g[i] + (phase < 0 ? -1e-10f : 1e-10f);
        }
    }
    counter_ = int8_t(uint8_t(counter + 2u * n));
    // The two damping filters side by side: each waits on its own state only.
    for (uint32_t i = 0; i < n; ++i) {
        w[0][i] = damping_[0].Process(w[0][i]);
        w[1][i] = damping_[1].Process(w[1][i]);
    }
    for (int t = 0; t < 2; ++t) {
        tappedAllpasses_[t].AllpassRun(n, w[t], w[t]);
        // into[t] is free again: it takes the second delay's answers, the tank's outputs.
        secondDelays_[t].DelayRun(n, w[t], into[t]);
        float y = into[t][n - 1] * g[n - 1];
        if (y > -1e-18f && y < 1e-18f)
            y = 0.0f;
        tankOutputs_[t] = y;
    }
    // Rows: first delays' taps 0-2 (tank 0), 3-5 (tank 1); all-passes' 6-7, 8-9; second
    // delays' 10-11, 12-13.
    float taps[14][kPiece];
    for (int t = 0; t < 2; ++t) {
        for (uint32_t k = 0; k < 3; ++k)
            firstDelays_[t].TapRun(k, n, taps[t * 3 + int(k)]);
        for (uint32_t k = 0; k < 2; ++k) {
            tappedAllpasses_[t].TapRun(k, n, taps[6 + t * 2 + int(k)]);
            secondDelays_[t].TapRun(k, n, taps[10 + t * 2 + int(k)]);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        left[i] = 0.6f * (taps[3][i] + taps[4][i] - taps[8][i] + taps[12][i] - taps[0][i] - taps[6][i] - taps[10][i]);
        right[i] = 0.6f * (taps[2][i] + taps[1][i] - taps[7][i] + taps[11][i] - taps[5][i] - taps[9][i] - taps[13][i]);
    }
}

void PlateNetwork::Reset()
{
    preDelay_.Clear();
    inputFilter_->Reset();
    tankOutputs_[0] = tankOutputs_[1] = 0.0f;
    for (auto& line : inputDiffusers_)
        line.Clear();
    for (int t = 0; t < 2; ++t) {
        decayDiffusers_[t].Clear();
        tappedAllpasses_[t].Clear();
        firstDelays_[t].Clear();
        secondDelays_[t].Clear();
        damping_[t].Reset();
    }
    decayGain_.Snap();
    counter_ = 0;
    quietInputs_ = 0;
    nextLook_ = 0;
    inputAtRest_ = false;
    quietTankFrames_ = 0;
    nextTankLook_ = 0;
    tanksAtRest_ = false;
}

} // namespace DSP::Reverb
