#pragma once

#include "vesk/timestretch/TimeStretchRequest.h"

#include "dsp/blocks/DataTail.h"

#include <cstdint>

namespace DSP {

// The input ring of a stretcher, addressed by absolute input position. Positions
// outside what it holds read as silence, so frames at the start and past the end
// keep their place instead of shifting. Configure allocates; the rest is real-time
// safe.
class StretchInput {
public:
    // Calls fn(inputs, offset, count) for each linear run of frames of the request's
    // input, starting skip frames in.
    template <typename Fn>
    static void ForEachRun(const TimeStretchRequest& request, int64_t skip, int64_t frames, Fn&& fn)
    {
        int64_t done = 0;
        while (done < frames) {
            int64_t from = request.inputOffset + skip + done;
            int64_t run = frames - done;
            if (request.inputIsRing && request.ringLength > 0) {
                from %= request.ringLength;
                run = run < request.ringLength - from ? run : request.ringLength - from;
            }
            fn(request.inputs, from, run);
            done += run;
        }
    }

    void Configure(int channels, int capacity);
    // frames of the request's input from its offset (wrapping when it is a ring).
    void Append(const TimeStretchRequest& request, int64_t frames);
    // frames from absolute position start into destinations[c] + offset.
    void Read(float* const* destinations, int64_t start, int frames, int offset = 0) const;
    // Real-time safe: the other's ring and count into this one's storage.
    void CopyStateFrom(const StretchInput& other)
    {
        ring_.CopyStateFrom(other.ring_);
        written_ = other.written_;
    }
    // The same, of the ring only the frames Read can still return: alike for every read.
    void CopyHeldStateFrom(const StretchInput& other)
    {
        const int64_t capacity = other.ring_.GetLength();
        const int64_t oldest = other.GetOldest();
        ring_.CopyStateFrom(other.ring_, uint32_t(capacity > 0 ? oldest % capacity : 0),
                            uint32_t(other.written_ - oldest));
        written_ = other.written_;
    }

    int64_t GetWritten() const { return written_; }
    int64_t GetOldest() const { return written_ - ring_.GetLength() > 0 ? written_ - ring_.GetLength() : 0; }
    int GetCapacity() const { return int(ring_.GetLength()); }
    // The newest frames of channel c, as appended, for feeding a detector.
    const float* const* GetChannels() const { return ring_.GetChannels(); }

private:
    DataTailCirc ring_;
    int64_t written_ = 0;
    int channels_ = 0;
};

} // namespace DSP
