// The pool sample's reader: playback modes, loops and the loop cross-fade.

#include "vesk/synth/pools/Sample.h"

#include <algorithm>
#include <cstring>

namespace DSP::Vesk {

namespace {

struct FadeWeights {
    float in, out;
};

// The weights of frame j (0 at the fade's first frame, up to X - 2) of a cross-fade of X frames.
// A fade of the table's length reads the curve and its mirror. A shortened one (the loop or the
// room beside it is shorter than the table) reads the whole curve stretched over its frames, and
// the outgoing audio keeps what the incoming leaves: the weights sum to one and meet at both ends
// as the full fade's do, and a frame and a partner of equal value keep their level. (The table's
// top or bottom part alone would leave the outgoing audio at half or more when the incoming takes
// over: a step at every wrap.)
FadeWeights Weights(const XFadeTable& table, uint64_t X, uint64_t j) KV_REALTIME
{
    const uint32_t W = table.Size();
    if (X >= W)
        return {table.Value(uint32_t(j)), table.Value(uint32_t(W - 1 - j))};
    // Frames 0 .. X - 2 lie between the last plain outgoing frame and the first plain incoming
    // one: at 1 / X .. (X - 1) / X of the curve, whose entry i sits at (i + 0.5) / W.
    const double t = double(j + 1) * double(W) / double(X) - 0.5;
    const uint32_t below = uint32_t(std::clamp(t, 0.0, double(W - 1)));
    const uint32_t above = std::min(below + 1, W - 1);
    const double f = std::clamp(t - double(below), 0.0, 1.0);
    const float in = float(table.Value(below) + f * (table.Value(above) - table.Value(below)));
    return {in, 1.0f - in};
}

} // namespace

void Sample::ComputeLoop() KV_REALTIME
{
    const uint64_t N = frameCount_;
    int64_t s = int64_t(loopStart_ - startFrame_);
    int64_t e = int64_t(loopEnd_ - startFrame_);
    const int64_t lastFrame = int64_t(N) - 1;
    if (e <= s) {
        s = 0;
        e = lastFrame;
    }
    if (s < 0 || s > lastFrame)
        s = 0;
    if (e < s || e < 0 || e > lastFrame)
        e = lastFrame;
    if (s == e) {
        effectiveLoopStart_ = 1;
        effectiveLoopEnd_ = 0;
        return;
    }
    effectiveLoopStart_ = uint64_t(std::max<int64_t>(s, 0));
    effectiveLoopEnd_ = uint64_t(std::max<int64_t>(e, 0));
}

uint64_t Sample::GetCrossfadeLength() const KV_REALTIME
{
    const auto table = xfadeTable_.load(std::memory_order_acquire);
    const uint64_t LS = effectiveLoopStart_, LE = effectiveLoopEnd_, N = frameCount_;
    uint64_t X = table ? table->Size() : 0;
    X = LE < LS ? 0 : std::min(X, LE - LS + 1);
    if (!loopEnabled_ && (playbackMode_ == kForwards || playbackMode_ == kBackwards))
        return X;
    const uint64_t afterEnd = N > LE ? N - LE : 0;
    switch (playbackMode_) {
    case kForwards:
        return std::min(X, LS);
    case kBackwards:
        return std::min(X, afterEnd);
    default:
        return std::min(X, backwards_ ? LS : afterEnd);
    }
}

void Sample::CopyFrames(uint64_t from, uint64_t k, uint32_t offset, uint32_t channels, float* const* outputs,
                        bool reversed) const KV_REALTIME
{
    for (uint32_t c = 0; c < channels; ++c) {
        const float* source = SourceChannel(c) + from;
        float* to = outputs[c] + offset;
        if (reversed)
            std::reverse_copy(source, source + k, to);
        else
            std::memcpy(to, source, size_t(k) * sizeof(float));
    }
}

// Frames P .. P + k - 1 fade out towards the loop end while their partners fade in:
// the frames before the loop start (mode 0 with loop), else those mirrored about the end.
// A partner is the frame the incoming pass would play at that moment, so that the pass goes
// on from it without a frame left out: the wrap plays LS after LE - 1 (partner LS - 1), the
// turn plays LE - 1 again (partner LE).
void Sample::CrossfadeForwards(const XFadeTable& table, uint64_t X, uint64_t k, uint32_t offset, uint32_t channels,
                               float* const* outputs) KV_REALTIME
{
    const uint64_t LS = effectiveLoopStart_, LE = effectiveLoopEnd_, P = position_;
    const bool wrap = playbackMode_ == kForwards && loopEnabled_;
    for (uint32_t c = 0; c < channels; ++c) {
        const float* source = SourceChannel(c);
        float* to = outputs[c] + offset;
        for (uint64_t i = 0; i < k; ++i) {
            const uint64_t p = P + i, d = LE - p;
            const uint64_t partner = wrap ? p - (LE - LS) : 2 * LE - p - 1;
            const FadeWeights w = Weights(table, X, X - 1 - d);
            scratch_[size_t(i)] = source[partner] * w.in;
            to[i] = source[p] * w.out + scratch_[size_t(i)];
        }
    }
}

// The block P - k .. P - 1, reversed into the outputs: it fades in as it leaves the
// loop start, its partners fade towards it (from after the loop end in mode 2 with
// loop, else mirrored about the start). As moving forwards, the pass after the wrap or
// the turn goes on from the last partner: LE - 1 after partner LE, LS after LS - 1.
void Sample::CrossfadeBackwards(const XFadeTable& table, uint64_t X, uint64_t k, uint32_t offset, uint32_t channels,
                                float* const* outputs) KV_REALTIME
{
    const uint64_t LS = effectiveLoopStart_, LE = effectiveLoopEnd_, P = position_;
    const bool wrap = playbackMode_ == kBackwards && loopEnabled_;
    for (uint32_t c = 0; c < channels; ++c) {
        const float* source = SourceChannel(c);
        float* to = outputs[c] + offset;
        for (uint64_t i = 0; i < k; ++i) {
            const uint64_t p = P - 1 - i, e = p - LS;
            const FadeWeights w = Weights(table, X, X - 2 - e);
            const float incoming = (wrap ? source[p + (LE - LS)] : source[2 * LS - p - 1]) * w.in;
            scratch_[size_t(i)] = incoming;
            to[i] = source[p] * w.out + incoming;
        }
    }
}

uint32_t Sample::ReadFrames(uint32_t frames, uint32_t channels, float* const* outputs) KV_REALTIME
{
    if (!IsValid() || frames == 0 || channels == 0)
        return 0;
    ComputeLoop();
    const uint64_t N = frameCount_, LS = effectiveLoopStart_, LE = effectiveLoopEnd_;
    const uint32_t M = playbackMode_;
    const bool looping = (loopEnabled_ || M == kFwdsBkwds || M == kBkwdsFwds) && LE > LS;
    // The position comes from the voice (and a preset's start offset): keep it inside.
    uint64_t& P = position_;
    P = std::min(P, N);
    // Holds the table for the whole read; only the audio thread replaces it, so this
    // is never its last holder.
    const auto table = xfadeTable_.load(std::memory_order_acquire);
    uint32_t written = 0;
    while (written < frames) {
        const uint64_t remaining = frames - written;
        uint64_t k = 0;
        if (!looping) {
            if (M == kForwards) {
                if (P >= N)
                    break;
                k = std::min(remaining, N - P);
                CopyFrames(P, k, written, channels, outputs, false);
                P += k;
            } else if (M == kBackwards) {
                if (P == 0)
                    break;
                k = std::min(remaining, P);
                CopyFrames(P - k, k, written, channels, outputs, true);
                P -= k;
            } else {
                break;
            }
        } else if (!backwards_) {
            if (M == kBkwdsFwds && !loopEnabled_ && (P >= N || P >= LE))
                break;
            if (P >= LE) {
                if (M == kForwards) {
                    P = LS;
                } else {
                    P = LE;
                    backwards_ = true;
                    continue;
                }
            }
            const uint64_t X = table ? GetCrossfadeLength() : 0;
            if (X > 0 && P >= LE - X + 1) {
                k = std::min({remaining, LE - P, uint64_t(kScratchFrames)});
                CrossfadeForwards(*table, X, k, written, channels, outputs);
            } else {
                k = std::min(remaining, (X > 0 ? LE - X + 1 : LE) - P);
                CopyFrames(P, k, written, channels, outputs, false);
            }
            if (k == 0)
                break;
            P += k;
        } else {
            if (M == kFwdsBkwds && !loopEnabled_ && P <= LS)
                break;
            if (P <= LS) {
                if (M == kBackwards) {
                    P = LE;
                } else {
                    P = LS;
                    backwards_ = false;
                    continue;
                }
            }
            const uint64_t X = table ? GetCrossfadeLength() : 0;
            if (X > 0 && P < LS + X) {
                k = std::min({remaining, P - LS, uint64_t(kScratchFrames)});
                CrossfadeBackwards(*table, X, k, written, channels, outputs);
            } else {
                k = std::min(remaining, X > 0 ? P - (LS + X) + 1 : P - LS);
                CopyFrames(P - k, k, written, channels, outputs, true);
            }
            if (k == 0)
                break;
            P -= k;
        }
        written += uint32_t(k);
    }
    return written;
}

} // namespace DSP::Vesk
