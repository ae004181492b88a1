#pragma once

#include <cstdint>
#include <vector>

namespace Instrument {
class Voice;
}

namespace DSP::Vesk {

// What the time-stretch instance manager and the kill-voices command need of the
// voice controller. Every call: audio thread; real-time safe.
class TarshVoiceAccess {
public:
    virtual ~TarshVoiceAccess() = default;

    // Every voice, at most out.capacity() of them (the list never grows).
    virtual void CollectVoices(std::vector<Instrument::Voice*>& out) = 0;
    // The voices usable under the current limit, in the order instances go to them.
    virtual void CollectUsableVoices(std::vector<Instrument::Voice*>& out) = 0;
    // At most count voices sound while enabled.
    virtual void SetVoiceLimit(bool enabled, uint32_t count) = 0;
    // A stop fade for every active voice; no key stays down.
    virtual void StopAllAndForgetKeys() = 0;
};

} // namespace DSP::Vesk
