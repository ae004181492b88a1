#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace DSP {

// A single-channel delay line whose delay changes without a click: a new delay is
// reached by crossfading linearly from the old read position to the new one over
// a fixed number of samples. The ring is sized at construction; SetDelay, the
// processing calls and Clear allocate nothing, so they are real-time safe. One
// thread at a time.
template <typename Sample> class CrossfadeDelayLine {
public:
    // rampLength below 1 counts as 1 (the change is then immediate, never NaN).
    CrossfadeDelayLine(uint32_t maxDelay, uint32_t rampLength)
        : ring_(static_cast<size_t>(maxDelay) + 1, Sample(0)), size_(maxDelay + 1),
          fadeStep_(1.0f / static_cast<float>(std::max<uint32_t>(rampLength, 1))), oldReadIndex_(size_)
    {
    }

    CrossfadeDelayLine(const CrossfadeDelayLine&) = delete;
    CrossfadeDelayLine& operator=(const CrossfadeDelayLine&) = delete;
    CrossfadeDelayLine(CrossfadeDelayLine&&) = default;
    CrossfadeDelayLine& operator=(CrossfadeDelayLine&&) = default;

    // Delays of maxDelay + 1 and more are ignored. A fresh line (built or cleared,
    // no audio since) takes the delay at once; otherwise the change fades in from the
    // next sample, or from the end of a fade under way.
    void SetDelay(uint32_t delay)
    {
        if (delay >= size_)
            return;
        if (IsFresh()) {
            readIndex_ = Behind(writeIndex_, delay);
            return;
        }
        targetDelay_ = delay;
        changePending_ = true;
    }

    Sample ProcessSample(Sample input)
    {
        StartPendingChange();
        ring_[writeIndex_] = input;
        return Step();
    }

    // In place; the same samples as ProcessSample on each, faster while the delay is steady.
    void ProcessBlock(uint32_t count, Sample* samples)
    {
        StartPendingChange();
        if (changePending_ || fading_) {
            for (uint32_t i = 0; i < count; ++i)
                samples[i] = ProcessSample(samples[i]);
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            ring_[writeIndex_] = samples[i];
            samples[i] = ring_[readIndex_];
            writeIndex_ = Next(writeIndex_);
            readIndex_ = Next(readIndex_);
        }
        // Where count steps of ProcessSample would leave it: a fresh line's first step
        // goes to 0, and the sum may pass the ring more than once.
        if (count > 0) {
            if (oldReadIndex_ >= size_)
                oldReadIndex_ = (count - 1) % size_;
            else
                oldReadIndex_ = static_cast<uint32_t>((uint64_t(oldReadIndex_) + count) % size_);
        }
    }

    // How many of the next samples can be read before any input of theirs is written:
    // the nearest of the read positions behind the write index (and of a change waiting
    // to start).
    uint32_t GetReadAhead() const
    {
        uint32_t ahead = Behind(writeIndex_, readIndex_);
        if (fading_)
            ahead = std::min(ahead, Behind(writeIndex_, oldReadIndex_));
        if (changePending_)
            ahead = std::min(ahead, targetDelay_);
        return ahead;
    }

    // The outputs of the next count ProcessSample calls, count at most GetReadAhead();
    // their inputs follow by WriteBehind before anything else touches the line.
    void ReadAhead(uint32_t count, Sample* output)
    {
        deferredWrite_ = writeIndex_;
        StartPendingChange();
        if (changePending_ || fading_) {
            for (uint32_t i = 0; i < count; ++i) {
                StartPendingChange();
                output[i] = Step();
            }
            return;
        }
        // A steady delay: one stretch of the ring, in at most two pieces.
        CopyFromRing(readIndex_, count, output);
        writeIndex_ = Ahead(writeIndex_, count);
        readIndex_ = Ahead(readIndex_, count);
        if (count > 0)
            oldReadIndex_ = oldReadIndex_ >= size_ ? (count - 1) % size_ : Ahead(oldReadIndex_, count);
    }

    void WriteBehind(uint32_t count, const Sample* input)
    {
        const uint32_t first = std::min(count, size_ - deferredWrite_);
        std::copy_n(input, first, ring_.data() + deferredWrite_);
        std::copy_n(input + first, count - first, ring_.data());
        deferredWrite_ = Ahead(deferredWrite_, count);
    }

    // WriteBehind without a copy: the ring slots of the next count inputs, in at most two
    // pieces (the second at the ring's start), for the caller to fill before anything else
    // touches the line.
    void TakeBehind(uint32_t count, Sample* (&pieces)[2], uint32_t (&lengths)[2])
    {
        lengths[0] = std::min(count, size_ - deferredWrite_);
        lengths[1] = count - lengths[0];
        pieces[0] = ring_.data() + deferredWrite_;
        pieces[1] = ring_.data();
        deferredWrite_ = Ahead(deferredWrite_, count);
    }

    // ReadAhead and TakeBehind in one, without a copy, while the delay is steady and neither
    // stretch crosses the ring's end. SteadyOutputs: where the next count outputs lie, or null
    // when the delay is changing, count is 0 or more than GetReadAhead() (the two stretches
    // would overlap) or a stretch would cross the end; nothing moves.
    const Sample* SteadyOutputs(uint32_t count) const
    {
        if (changePending_ || fading_ || count == 0 || count > Behind(writeIndex_, readIndex_) ||
            readIndex_ + count > size_ || writeIndex_ + count > size_)
            return nullptr;
        return ring_.data() + readIndex_;
    }
    // After SteadyOutputs answered them: the slots of the next count inputs, every position
    // moved on as ReadAhead and TakeBehind would. The caller reads the outputs and fills the
    // slots before anything else touches the line.
    Sample* TakeSteadySpans(uint32_t count)
    {
        Sample* inputs = ring_.data() + writeIndex_;
        writeIndex_ = Ahead(writeIndex_, count);
        readIndex_ = Ahead(readIndex_, count);
        deferredWrite_ = writeIndex_;
        oldReadIndex_ = oldReadIndex_ >= size_ ? (count - 1) % size_ : Ahead(oldReadIndex_, count);
        return inputs;
    }

    // Silences the ring and keeps the current delay (a pending one applies at once);
    // the line is fresh again.
    void Clear()
    {
        const uint32_t delay = GetDelay();
        std::fill(ring_.begin(), ring_.end(), Sample(0));
        fadePosition_ = 0.0f;
        changePending_ = false;
        fading_ = false;
        writeIndex_ = 0;
        readIndex_ = delay == 0 ? 0 : size_ - delay;
        oldReadIndex_ = size_;
    }

    uint32_t GetDelay() const
    {
        if (changePending_)
            return targetDelay_;
        return writeIndex_ >= readIndex_ ? writeIndex_ - readIndex_ : writeIndex_ + size_ - readIndex_;
    }

    uint32_t GetMaxDelay() const { return size_ - 1; }
    bool IsFresh() const { return oldReadIndex_ == size_; }
    bool IsFading() const { return fading_; }
    // Not fresh, and no change fading or waiting.
    bool IsSteady() const { return !IsFresh() && !fading_ && !changePending_; }
    // Steady with only +0 in the ring: +0 in gives +0 out, and where the ring stands makes
    // no difference. Scans the ring.
    bool IsSilent() const
    {
        if (!IsSteady())
            return false;
        uint32_t bits = 0;
        for (const Sample x : ring_)
            bits |= std::bit_cast<uint32_t>(float(x));
        return bits == 0;
    }

private:
    uint32_t Next(uint32_t index) const { return index + 1 >= size_ ? 0 : index + 1; }
    // count at most the ring's size.
    uint32_t Ahead(uint32_t index, uint32_t count) const
    {
        return index + count >= size_ ? index + count - size_ : index + count;
    }
    void CopyFromRing(uint32_t from, uint32_t count, Sample* output) const
    {
        const uint32_t first = std::min(count, size_ - from);
        std::copy_n(ring_.data() + from, first, output);
        std::copy_n(ring_.data(), count - first, output + first);
    }
    uint32_t Behind(uint32_t index, uint32_t delay) const
    {
        return index >= delay ? index - delay : index + size_ - delay;
    }

    // ProcessSample after its write: the output, then every position one on.
    Sample Step()
    {
        Sample output = ring_[readIndex_];
        if (fading_)
            output = Sample(1.0f - fadePosition_) * ring_[oldReadIndex_] + Sample(fadePosition_) * output;
        writeIndex_ = Next(writeIndex_);
        readIndex_ = Next(readIndex_);
        oldReadIndex_ = oldReadIndex_ >= size_ ? 0 : Next(oldReadIndex_);
        if (fading_) {
            fadePosition_ += fadeStep_;
            if (fadePosition_ >= 1.0f)
                fading_ = false;
        }
        return output;
    }

    void StartPendingChange()
    {
        if (!changePending_ || fading_)
            return;
        oldReadIndex_ = readIndex_;
        readIndex_ = Behind(writeIndex_, targetDelay_);
        fadePosition_ = fadeStep_;
        fading_ = true;
        changePending_ = false;
    }

    std::vector<Sample> ring_;
    uint32_t size_;
    float fadePosition_ = 0.0f;
    float fadeStep_;
    uint32_t targetDelay_ = 0;
    bool changePending_ = false;
    bool fading_ = false;
    uint32_t writeIndex_ = 0;
    uint32_t readIndex_ = 0;
    // The old delay's read position during a fade; size_ while the line is fresh.
    uint32_t oldReadIndex_;
    // Where WriteBehind writes next.
    uint32_t deferredWrite_ = 0;
};

extern template class CrossfadeDelayLine<float>;

} // namespace DSP
