#include "vesk/envelope/PerSampleEG.h"

#include "vesk/envelope/EnvelopeFunctions.h"

#include <algorithm>
#include <cmath>

namespace DSP::Envelope {

PerSampleEG::PerSampleEG() : main_(4), release_(1)
{
    for (int i = 0; i < 4; ++i)
        main_.AddShape(EnvelopeFunctions::Linear<float>());
    main_.AddPoint(0.0f, 0.0f);
    main_.AddPoint(1.0f, 1.0f);
    main_.AddPoint(1.0f, 1.0f);
    main_.AddPoint(2.0f, sustain_);
    main_.AddPoint(2.0f, sustain_);
    release_.AddShape(EnvelopeFunctions::Linear<float>());
    release_.AddPoint(0.0f, 1.0f);
    release_.AddPoint(1.0f, 0.0f);
}

PerSampleEG::~PerSampleEG() = default;

void PerSampleEG::SetAttack(float samples) KV_REALTIME
{
    main_.MoveFrom(1, samples + main_.GetPoint(0).time);
}
void PerSampleEG::SetHold(float samples) KV_REALTIME
{
    main_.MoveFrom(2, samples + main_.GetPoint(1).time);
}
void PerSampleEG::SetDecay(float samples) KV_REALTIME
{
    main_.MoveFrom(3, samples + main_.GetPoint(2).time);
}
void PerSampleEG::SetRelease(float samples) KV_REALTIME
{
    release_.MoveFrom(1, samples);
}

void PerSampleEG::SetSustain(float level) KV_REALTIME
{
    sustain_ = level;
    main_.SetLevel(3, level);
    main_.SetLevel(4, level);
}

bool PerSampleEG::IsIdle() const
{
    if (inNote_)
        return notePosition_ == 0 && !previousGate_;
    return releasePosition_ > release_.GetDuration();
}

bool PerSampleEG::IsSustaining() const
{
    return inNote_ && main_.IsBetween(float(notePosition_), 3, 4);
}

void PerSampleEG::ResetState()
{
    notePosition_ = 0;
    inNote_ = true;
    released_ = false;
    releasePosition_ = 0;
    previousGate_ = false;
}

void PerSampleEG::RestoreState(uint32_t notePosition, bool gate)
{
    notePosition_ = notePosition;
    inNote_ = true;
    previousGate_ = gate;
}

namespace {

// A gate read from a signal, a frame at a time.
struct SignalGate {
    const float* values;
    bool High(uint32_t i) const { return values[i] != 0.0f; }
    // Frames from i on (at least one) that read as high does.
    uint32_t RunFrom(uint32_t i, uint32_t count, bool high) const
    {
        uint32_t n = 1;
        while (i + n < count && High(i + n) == high)
            ++n;
        return n;
    }
};

// A gate that holds one value over the whole call.
struct HeldGate {
    bool high;
    bool High(uint32_t) const { return high; }
    uint32_t RunFrom(uint32_t i, uint32_t count, bool) const { return count - i; }
};

} // namespace

void PerSampleEG::Process(const float* gate, uint32_t count, float* output) KV_REALTIME
{
    Run(SignalGate {gate}, count, output);
}

void PerSampleEG::Process(bool gate, uint32_t count, float* output) KV_REALTIME
{
    Run(HeldGate {gate}, count, output);
}

uint32_t PerSampleEG::FramesBeforeSustain(uint32_t n) const
{
    const float from = main_.GetPoint(3).time, to = main_.GetPoint(4).time;
    if (std::isnan(from))
        return n;
    // Note positions only grow: the first in the sustain is the first at or past its start,
    // unless that one is already past its end. It is found from an estimate.
    const uint32_t p = notePosition_;
    uint32_t j = 1;
    if (!(float(p + 1) >= from)) {
        const double estimate = std::ceil(double(from)) - double(p);
        j = estimate >= double(n) ? n : uint32_t(std::max(estimate, 1.0));
        while (j > 1 && float(p + j - 1) >= from)
            --j;
        while (j < n && float(p + j) < from)
            ++j;
    }
    return j < n && float(p + j) <= to ? j : n;
}

template <typename Gate> void PerSampleEG::Run(const Gate& gate, uint32_t count, float* output) KV_REALTIME
{
    for (uint32_t i = 0; i < count; ++i) {
        // A held sustain changes nothing but the output while the gate stays high.
        if (previousGate_ && inNote_ && main_.IsBetween(float(notePosition_), 3, 4)) {
            if (gate.High(i)) {
                const uint32_t n = gate.RunFrom(i, count, true);
                std::fill_n(output + i, n, sustain_);
                i += n;
            }
            if (i == count)
                break;
        }
        const bool high = gate.High(i);
        if (!previousGate_ && high) {
            notePosition_ = 0;
            inNote_ = true;
            released_ = false;
            releasePosition_ = 0;
        } else if (!previousGate_ && !high) {
            if (inNote_ && notePosition_ == 0 && main_.GetPoint(3).time > 0.0f) {
                output[i] = 0.0f;
                continue;
            }
        } else if (previousGate_ && !high) {
            const bool sustaining = (notePosition_ == 0 && main_.GetPoint(3).time == 0.0f) ||
                                    main_.IsBetween(float(notePosition_), 3, 4);
            release_.SetLevel(0, sustaining ? sustain_ : main_.Evaluate(float(notePosition_)));
            releasePosition_ = 0;
            released_ = true;
            inNote_ = false;
            notePosition_ = 0;
        }
        previousGate_ = high;
        if (inNote_) {
            const float t = float(notePosition_);
            if (main_.IsBetween(t, 3, 4)) {
                output[i] = sustain_;
            } else if (notePosition_ == 0) {
                // Position 0 of a zero-length attack is already its peak.
                output[i] = main_.IsBetween(0.0f, 1, 2) ? main_.GetPoint(1).level : main_.Evaluate(t);
                ++notePosition_;
            } else {
                // Up to a gate change or the sustain, the frames walk along the curve.
                const uint32_t n = FramesBeforeSustain(gate.RunFrom(i, count, high));
                main_.EvaluateRun(notePosition_, n, output + i);
                notePosition_ += n;
                i += n - 1;
            }
        } else {
            // Held just past the end, so a long silence never wraps back into the release.
            const uint32_t n = gate.RunFrom(i, count, high);
            const uint64_t end = uint64_t(release_.GetDuration()) + 1;
            const uint32_t moving = releasePosition_ < end ? uint32_t(std::min<uint64_t>(n, end - releasePosition_))
                                                           : 0;
            release_.EvaluateRun(releasePosition_, moving, output + i);
            releasePosition_ += moving;
            if (moving < n)
                std::fill(output + i + moving, output + i + n, release_.Evaluate(float(releasePosition_)));
            i += n - 1;
        }
    }
}

} // namespace DSP::Envelope
