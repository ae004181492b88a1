#pragma once

#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace Instrument {
class Wavetable;
}

namespace DSP::Vesk {

// What the editor reaches of the synth element beyond its parameters: the five LFO
// wavetables, the host tempo and the modulation meters. UI thread, every operation.
class VeskElementProxy {
public:
    using ModMeterDelegate = Meter::MeterResultDelegate<MeterResults::ModResult>;

    VeskElementProxy() = default;
    VeskElementProxy(const VeskElementProxy&) = delete;
    VeskElementProxy& operator=(const VeskElementProxy&) = delete;
    virtual ~VeskElementProxy() = default;

    // Stores the name even when it cannot be loaded; true when it could. LFO 5 and up:
    // false, nothing stored or sent.
    virtual bool SetLFOWavetable(const String& name, uint32_t lfo) = 0;
    // An empty text for LFO 5 and up.
    virtual String GetLFOWavetableName(uint32_t lfo) const = 0;
    virtual bool IsLFOWavetableMissing(uint32_t lfo) const = 0;
    // The stored name's wavetable from the manager's cache or file; empty for LFO 5 and up.
    virtual std::shared_ptr<Instrument::Wavetable> GetLFOWavetable(uint32_t lfo) = 0;
    virtual checked_value<double> GetTempo() const = 0;
    // Throws std::out_of_range for a key the element has no meter for.
    virtual std::shared_ptr<ModMeterDelegate> GetModMeterDelegate(const String& key) = 0;

    // Fired with the LFO index after every accepted wavetable change.
    boost::signals2::signal<void(uint32_t)>& GetLFOWavetableChangedSignal() { return lfoWavetableChanged_; }

private:
    boost::signals2::signal<void(uint32_t)> lfoWavetableChanged_;
};

} // namespace DSP::Vesk
