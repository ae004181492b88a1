#pragma once

namespace Instrument {

// A one-pole glide towards a target. While snap is set a new target is taken at once; the
// first step clears it. Audio thread; real-time safe.
struct SmoothedValue {
    float target = 0.0f;
    float current = 0.0f;
    float coefficient = 1.0f;
    bool snap = true;

    void SetTarget(float value)
    {
        target = value;
        if (snap)
            current = value;
    }

    void Snap()
    {
        current = target;
        snap = true;
    }

    float Step()
    {
        if (current != target) {
            float next = (target - current) * coefficient + current;
            if (next > -1e-18f && next < 1e-18f)
                next = 0.0f;
            current = next == current ? target : next;
        }
        snap = false;
        return current;
    }
};

} // namespace Instrument
