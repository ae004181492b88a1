#include "dsp/blocks/SmoothIIRFilter.h"

#include "dsp/blocks/DoublePair.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace DSP {

namespace {

constexpr double kCrossfadeSeconds = 0.02;

} // namespace

SmoothIIRFilter::SmoothIIRFilter(float sampleRate, uint32_t order, const double* coefficients, uint32_t sectionCount)
    : sectionCount_(sectionCount), coefficientCount_(kCoefficientsPerSection * sectionCount),
      activePair_(2 * size_t(coefficientCount_), 0.0), pending_(coefficientCount_, 0.0),
      current_(coefficientCount_, 0.0), state_(2 * size_t(kOrder) * sectionCount, 0.0),
      increment_(sampleRate == 0.0f ? 1.0 : 1.0 / (double(sampleRate) * kCrossfadeSeconds)), sampleRate_(sampleRate),
      handedOver_(coefficientCount_, 0.0)
{
    if (order != kOrder)
        throw std::invalid_argument("SmoothIIRFilter runs second-order sections only");
    SetCoefficients(coefficients);
}

void SmoothIIRFilter::SetCoefficients(const double* coefficients)
{
    int expected = handover_.load(std::memory_order_relaxed);
    for (;;) {
        if (expected == kReading) {
            std::this_thread::yield();
            expected = handover_.load(std::memory_order_relaxed);
            continue;
        }
        if (handover_.compare_exchange_weak(expected, kWriting, std::memory_order_acquire))
            break;
    }
    for (uint32_t s = 0; s < sectionCount_; ++s) {
        double* section = handedOver_.data() + size_t(s) * kCoefficientsPerSection;
        if (coefficients == nullptr) {
            std::fill_n(section, kCoefficientsPerSection, 0.0);
            section[0] = 1.0;
            section[kOrder + 1] = 1.0;
            continue;
        }
        std::copy_n(coefficients + size_t(s) * kCoefficientsPerSection, kCoefficientsPerSection, section);
        const double a0 = section[kOrder + 1];
        if (a0 == 0.0)
            continue;
        for (uint32_t i = 0; i < kCoefficientsPerSection; ++i)
            section[i] /= a0;
        section[kOrder + 1] = 1.0;
    }
    std::copy(handedOver_.begin(), handedOver_.end(), current_.begin());
    handover_.store(kReady, std::memory_order_release);
}

void SmoothIIRFilter::TakeHandedOver()
{
    if (handover_.load(std::memory_order_relaxed) != kReady)
        return;
    int expected = kReady;
    if (!handover_.compare_exchange_strong(expected, kReading, std::memory_order_acquire))
        return;
    std::copy(handedOver_.begin(), handedOver_.end(), pending_.begin());
    hasPending_ = true;
    handover_.store(kEmpty, std::memory_order_release);
}

bool SmoothIIRFilter::IsSilent() const
{
    if (!IsSteady() || handover_.load(std::memory_order_relaxed) != kEmpty)
        return false;
    // Lane 0's states only: the old lane's are not read again before a change overwrites them.
    for (size_t i = 0; i < state_.size(); i += 2)
        if (std::bit_cast<uint64_t>(state_[i]) != 0)
            return false;
    return true;
}

void SmoothIIRFilter::TakeOverPending()
{
    for (uint32_t i = 0; i < coefficientCount_; ++i) {
        activePair_[2 * i + 1] = activePair_[2 * i];
        activePair_[2 * i] = pending_[i];
    }
    for (size_t i = 0; i < state_.size(); i += 2) {
        state_[i + 1] = state_[i];
        state_[i] = 0.0;
    }
    position_ = -1.0;
    hasPending_ = false;
    NoteWhetherNewestPasses();
}

void SmoothIIRFilter::NoteWhetherNewestPasses()
{
    newestPasses_ = true;
    for (uint32_t s = 0; s < sectionCount_; ++s) {
        const double* k = activePair_.data() + size_t(s) * 2 * kCoefficientsPerSection;
        newestPasses_ = newestPasses_ && k[0] == 1.0 && k[2] == 0.0 && k[4] == 0.0 && k[8] == 0.0 && k[10] == 0.0;
    }
}

namespace {

// Both lanes side by side; the compiler keeps a pair in one vector register.
using Pair = DoublePair;
using PairMask = DoublePairMask;

// One section on both lanes in direct form II: w = x - a2 w2 - a1 w1 (the recursion's
// short path last), y = b0 w + b1 w1 + b2 w2.
struct Section {
    Pair b0, b1, b2, a1, a2;
};

inline Pair SectionStep(const Section& c, Pair& w1, Pair& w2, Pair x)
{
    const Pair w = (x - c.a2 * w2) - c.a1 * w1;
    const Pair y = c.b0 * w + c.b1 * w1 + c.b2 * w2;
    w2 = w1;
    w1 = w;
    return y;
}

// States that decayed below 1e-100 become 0 before they reach the denormal range
// (many thousand samples away); checked once per run, off the recursion's path.
inline Pair ClearTiny(Pair w)
{
    const Pair tiny = {SmoothIIRFilter::kTiny, SmoothIIRFilter::kTiny};
    const PairMask small = (w < tiny) & (w > -tiny);
    return small ? Pair {0.0, 0.0} : w;
}

inline Section LoadSection(const double* pair)
{
    return {LoadPair(pair), LoadPair(pair + 2), LoadPair(pair + 4), LoadPair(pair + 8), LoadPair(pair + 10)};
}

// Lane 0 of each section in scalars, the same arithmetic as SectionStep.
template <uint32_t Sections> struct SteadyLane {
    double b0[Sections], b1[Sections], b2[Sections], a1[Sections], a2[Sections];
    double w1[Sections], w2[Sections];

    SteadyLane(const Section* c, const Pair* s1, const Pair* s2)
    {
        for (uint32_t s = 0; s < Sections; ++s) {
            b0[s] = c[s].b0[0];
            b1[s] = c[s].b1[0];
            b2[s] = c[s].b2[0];
            a1[s] = c[s].a1[0];
            a2[s] = c[s].a2[0];
            w1[s] = s1[s][0];
            w2[s] = s2[s][0];
        }
    }

    double Step(double x)
    {
        for (uint32_t s = 0; s < Sections; ++s) {
            const double w = (x - a2[s] * w2[s]) - a1[s] * w1[s];
            x = b0[s] * w + b1[s] * w1[s] + b2[s] * w2[s];
            w2[s] = w1[s];
            w1[s] = w;
        }
        return x;
    }

    void Save(Pair* s1, Pair* s2) const
    {
        for (uint32_t s = 0; s < Sections; ++s) {
            s1[s][0] = w1[s];
            s2[s][0] = w2[s];
        }
    }
};

// Whether lane 0 of every section passes its input: b0 1, the rest 0. Such a section's
// w is its input (0 w1 and 0 w2 take nothing off), and so is its output.
template <uint32_t Sections> bool PassesInput(const Section* c)
{
    for (uint32_t s = 0; s < Sections; ++s)
        if (c[s].b0[0] != 1.0 || c[s].b1[0] != 0.0 || c[s].b2[0] != 0.0 || c[s].a1[0] != 0.0 || c[s].a2[0] != 0.0)
            return false;
    return true;
}

inline double Crossfade(Pair lane, double position)
{
    return lane[1] + (position > 0.0 ? position : 0.0) * (lane[0] - lane[1]);
}

} // namespace

// Up to the end of the block or the sample at which waiting coefficients are due.
// Coefficients and states live in locals here, so that the recursion stays in
// registers instead of going through memory that the samples might alias.
template <uint32_t Sections> uint32_t SmoothIIRFilter::RunFixed(uint32_t count, double* samples)
{
    Section c[Sections];
    Pair w1[Sections], w2[Sections];
    for (uint32_t s = 0; s < Sections; ++s) {
        c[s] = LoadSection(activePair_.data() + size_t(s) * 2 * kCoefficientsPerSection);
        w1[s] = LoadPair(state_.data() + s * 4);
        w2[s] = LoadPair(state_.data() + s * 4 + 2);
    }
    const bool waiting = hasPending_;
    const double increment = increment_;
    double position = position_;
    uint32_t i = 0;
    if (position >= 1.0 && !waiting) {
        // No change under way: the output is the newest lane's alone, and the old lane's
        // states are not read again before the next change copies the newest ones over them.
        if (PassesInput<Sections>(c)) {
            // The samples stay; every section's states become the last two of them.
            if (count > 0) {
                for (uint32_t s = 0; s < Sections; ++s) {
                    w2[s][0] = count > 1 ? samples[count - 2] : w1[s][0];
                    w1[s][0] = samples[count - 1];
                }
            }
            i = count;
        } else {
            SteadyLane<Sections> lane(c, w1, w2);
            for (; i < count; ++i)
                samples[i] = lane.Step(samples[i]);
            lane.Save(w1, w2);
        }
    }
    for (; i < count; ++i) {
        if (waiting && position >= 1.0)
            break;
        Pair lane = {samples[i], samples[i]};
        for (uint32_t s = 0; s < Sections; ++s)
            lane = SectionStep(c[s], w1[s], w2[s], lane);
        samples[i] = Crossfade(lane, position);
        position = std::min(position + increment, 1.0);
    }
    position_ = position;
    for (uint32_t s = 0; s < Sections; ++s) {
        StorePair(state_.data() + s * 4, ClearTiny(w1[s]));
        StorePair(state_.data() + s * 4 + 2, ClearTiny(w2[s]));
    }
    return i;
}

// Any number of sections, straight on the members; the same arithmetic, with the
// states checked for tiny values after every sample.
uint32_t SmoothIIRFilter::RunAny(uint32_t count, double* samples)
{
    uint32_t i = 0;
    for (; i < count; ++i) {
        if (hasPending_ && position_ >= 1.0)
            break;
        Pair lane = {samples[i], samples[i]};
        for (uint32_t s = 0; s < sectionCount_; ++s) {
            double* z = state_.data() + s * 4;
            Pair w1 = LoadPair(z), w2 = LoadPair(z + 2);
            lane = SectionStep(LoadSection(activePair_.data() + size_t(s) * 2 * kCoefficientsPerSection), w1, w2, lane);
            StorePair(z, ClearTiny(w1));
            StorePair(z + 2, ClearTiny(w2));
        }
        samples[i] = Crossfade(lane, position_);
        position_ = std::min(position_ + increment_, 1.0);
    }
    return i;
}

void SmoothIIRFilter::ProcessBlock(uint32_t count, double* samples)
{
    TakeHandedOver();
    if (!hasActive_) {
        if (!hasPending_)
            return;
        for (uint32_t i = 0; i < coefficientCount_; ++i)
            activePair_[2 * i] = activePair_[2 * i + 1] = pending_[i];
        hasActive_ = true;
        NoteWhetherNewestPasses();
    }
    uint32_t done = 0;
    while (done < count) {
        if (hasPending_ && position_ >= 1.0)
            TakeOverPending();
        switch (sectionCount_) {
        case 1:
            done += RunFixed<1>(count - done, samples + done);
            break;
        case 2:
            done += RunFixed<2>(count - done, samples + done);
            break;
        default:
            done += RunAny(count - done, samples + done);
            break;
        }
    }
}

void SmoothIIRFilter::ProcessBlocks(uint32_t count, SmoothIIRFilter& a, double* samplesA, SmoothIIRFilter& b,
                                    double* samplesB)
{
    a.TakeHandedOver();
    b.TakeHandedOver();
    bool paired = a.sectionCount_ == 2 && b.sectionCount_ == 2 && a.IsSteady() && b.IsSteady();
    // Lane 0 of every coefficient pair: the newest set, which alone is heard.
    for (uint32_t i = 0; paired && i < 2 * kCoefficientsPerSection; ++i)
        paired = a.activePair_[2 * i] == b.activePair_[2 * i];
    if (!paired) {
        a.ProcessBlock(count, samplesA);
        b.ProcessBlock(count, samplesB);
        return;
    }
    // SteadyLane's arithmetic with a's samples in lane 0 and b's in lane 1.
    Section c[2];
    Pair w1[2], w2[2];
    for (uint32_t s = 0; s < 2; ++s) {
        const Section p = LoadSection(a.activePair_.data() + size_t(s) * 2 * kCoefficientsPerSection);
        c[s] = {Pair {p.b0[0], p.b0[0]}, Pair {p.b1[0], p.b1[0]}, Pair {p.b2[0], p.b2[0]}, Pair {p.a1[0], p.a1[0]},
                Pair {p.a2[0], p.a2[0]}};
        w1[s] = Pair {a.state_[s * 4], b.state_[s * 4]};
        w2[s] = Pair {a.state_[s * 4 + 2], b.state_[s * 4 + 2]};
    }
    if (PassesInput<2>(c)) {
        // As in RunFixed: the samples stay, the states become the last two of them.
        for (uint32_t s = 0; s < 2 && count > 0; ++s) {
            w2[s] = count > 1 ? Pair {samplesA[count - 2], samplesB[count - 2]} : w1[s];
            w1[s] = Pair {samplesA[count - 1], samplesB[count - 1]};
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            Pair lane = {samplesA[i], samplesB[i]};
            for (uint32_t s = 0; s < 2; ++s)
                lane = SectionStep(c[s], w1[s], w2[s], lane);
            samplesA[i] = lane[0];
            samplesB[i] = lane[1];
        }
    }
    for (uint32_t s = 0; s < 2; ++s) {
        const Pair z1 = ClearTiny(w1[s]), z2 = ClearTiny(w2[s]);
        a.state_[s * 4] = z1[0];
        b.state_[s * 4] = z1[1];
        a.state_[s * 4 + 2] = z2[0];
        b.state_[s * 4 + 2] = z2[1];
    }
}

bool SmoothIIRFilter::PassSteadilyTaking(uint32_t count, const float* samples)
{
    TakeHandedOver();
    // Up to two sections, as RunFixed runs them.
    if (sectionCount_ > 2 || !IsSteady() || !newestPasses_)
        return false;
    // As RunFixed's passing branch leaves the newest lane: each section's w the last two
    // samples (one sample: the previous w1 steps back), cleared of tiny values (-0 becomes
    // +0). The old lane is not read again before a change copies the newest over it.
    const auto tiny = [](double w) { return w < kTiny && w > -kTiny ? 0.0 : w; };
    if (count > 0) {
        for (uint32_t s = 0; s < sectionCount_; ++s) {
            double* z = state_.data() + size_t(s) * 4;
            z[2] = tiny(count > 1 ? double(samples[count - 2]) : z[0]);
            z[0] = tiny(double(samples[count - 1]));
        }
    }
    return true;
}

double SmoothIIRFilter::ProcessSampleChanging(double x)
{
    double sample = x;
    ProcessBlock(1, &sample);
    return sample;
}

void SmoothIIRFilter::Reset()
{
    TakeHandedOver();
    if (hasActive_ && !hasPending_) {
        for (uint32_t i = 0; i < coefficientCount_; ++i)
            pending_[i] = activePair_[2 * i];
        hasPending_ = true;
    }
    hasActive_ = false;
    std::fill(state_.begin(), state_.end(), 0.0);
    position_ = 1.0;
}

} // namespace DSP
