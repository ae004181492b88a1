#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <vector>

namespace UI {

// A widget whose highlight overlay pulses with the editor's common clock.
class PulseOverlayTimerClient {
public:
    virtual ~PulseOverlayTimerClient() = default;
    // Phase 0 stopped, 1 shown, 2 fading out, 3 hidden, 4 fading in; the client repaints.
    virtual void OnPulse(int phase, uint8_t alpha) = 0;
};

// One invisible window per editor that makes every registered widget blink together: 500 ms
// shown, 500 ms fading out, 500 ms hidden, 500 ms fading in, on the frame's animator. A client
// that joins in the middle of a cycle is drawn fully shown until the next fade-out begins, so
// it never jumps into a half-faded state. UI thread only.
class PulseOverlayTimer : public Window {
public:
    static constexpr int kAnimationKey = 3214783;
    static constexpr uint32_t kPhaseMs = 500;

    PulseOverlayTimer(Frame* frame, Window* parent, const String& name);
    ~PulseOverlayTimer() override;

    // A client already registered is ignored; the first one starts the cycle.
    void AddClient(PulseOverlayTimerClient* client, bool startHidden);
    // The last one leaving stops the cycle.
    void RemoveClient(PulseOverlayTimerClient* client);
    uint8_t GetAlphaFor(const PulseOverlayTimerClient* client) const;
    int GetPulseState(const PulseOverlayTimerClient* client) const;

    int GetPhase() const { return phase_; }
    size_t ClientCount() const { return clients_.size(); }

    void OnAnimationValueChanged() override;

private:
    struct Entry {
        PulseOverlayTimerClient* client;
        bool joinedLate;
    };

    const Entry* Find(const PulseOverlayTimerClient* client) const;
    void SetPhase(int phase);
    void Notify();

    std::vector<Entry> clients_;
    int phase_ = 0;
    uint8_t alpha_ = 0;
};

} // namespace UI
