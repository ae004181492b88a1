#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

class Plugin;

namespace Util {
class ConfigFile;
}

namespace DSP {
class DSPSet;
class VeskTransform;
namespace Vesk {
class VeskElement;
}
} // namespace DSP

namespace UI {

class UndoRedoController;

// The root of the editor's controller layer, one per synthesizer instance; the
// element set creates it at every configuration and holds it. UI thread.
class VeskController : public Object {
public:
    // Creates no sub-controller yet.
    VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set, DSP::VeskTransform* transform);
    ~VeskController() override;

    // Creates and wires the sub-controllers, then applies the stored time-stretch
    // settings in the order instances, octaves, high quality.
    void CreateControllers();

    // The time-stretch settings: each is clamped (instances 4..10, octaves 1..5),
    // stored in the user settings and handed to the synth element.
    void SetVennicRTInstances(int32_t instances);
    void SetVennicRTOctaves(int32_t octaves);
    // Fires the changed signal when the element's rate changes with it.
    void SetVennicRTHighQuality(bool highQuality);
    boost::signals2::signal<void()>& GetChangedSignal() { return changed_; }
    // Renders the pool's selection into its sample again.
    void SetPoolSelection(uint32_t pool);

    std::shared_ptr<UndoRedoController> GetUndoRedoController() const { return undoRedo_; }

    Util::ConfigFile* GetSettings() const { return settings_; }
    Plugin* GetPlugin() const { return plugin_; }
    DSP::DSPSet* GetDSPSet() const { return set_; }
    DSP::VeskTransform* GetTransform() const { return transform_; }
    // The standalone program's tempo ("SAHostTempo", 120 when absent), read from
    // the settings when the controller is made. Any thread; real-time safe.
    double GetStandaloneTempo() const { return standaloneTempo_.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<DSP::Vesk::VeskElement> GetVeskElement() const;

    std::shared_ptr<UndoRedoController> undoRedo_;
    Util::ConfigFile* settings_;
    Plugin* plugin_;
    DSP::DSPSet* set_;
    DSP::VeskTransform* transform_;
    std::atomic<double> standaloneTempo_;
    boost::signals2::signal<void()> changed_;
};

} // namespace UI
