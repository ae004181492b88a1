#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <variant>

namespace Controller {
class ElementDispatcherBoolController;
class ElementDispatcherEnumController;
class ElementDispatcherFloatController;
} // namespace Controller

namespace Util {
class ConfigFile;
class DataStream;
} // namespace Util

// MIDI learn: maps control changes onto element parameters. One controller may
// drive several parameters, a parameter follows at most one controller. The
// assignments live in the settings store, apart from presets. Tables change on
// the UI side; the processing side reads snapshots that reach it through the
// remapper's own command pipe, and a replaced snapshot goes back inside its
// command to be freed on the UI side.
class ParamRemapper : public Object {
public:
    static constexpr const char* kStartMark = "ParamRemap Start";
    static constexpr const char* kStopMark = "ParamRemap Stop";
    static constexpr uint32_t kControllerCount = 128;

    // A parameter's bounds in its own kind: float, enum value or bool.
    using Bound = std::variant<float, uint32_t, bool>;
    struct Target {
        String key;
        Bound minimum;
        Bound maximum;
    };
    using ControllerRef =
        std::variant<Controller::ElementDispatcherFloatController*, Controller::ElementDispatcherEnumController*,
                     Controller::ElementDispatcherBoolController*>;
    // The controller with its float parameter's "Scale Type", read once on the UI side.
    struct ControllerEntry {
        ControllerRef controller;
        uint32_t scaleType = 0;
    };
    using MappingTable = std::multimap<String, Target>;
    using ControllerTable = std::map<String, ControllerEntry>;
    using KeyNameFunction = std::function<String(const String& keyPath)>;

    // The set is reached under "dsp"; settings may be null (nothing is stored).
    // UI thread, before processing starts.
    ParamRemapper(Controller::KeyValueCoding* dspSet, KeyNameFunction keyName, Util::ConfigFile* settings,
                  const String& valueName, Atomic::CriticalSection& processingLock);
    ~ParamRemapper() override;

    // Reloads the stored assignments (writing an empty block when there is none).
    // UI thread.
    void LoadFromSettings();
    // UI thread. AddMapping answers whether the key led to a parameter and was assigned.
    bool AddMapping(const String& source, const String& targetKey);
    void RemoveMapping(const String& source, const String& targetKey);
    void ClearMappings();
    checked_value<String> FindAssignedSource(const String& targetKey) const;
    // The stored form. Reading stops at the first entry it cannot take and keeps
    // the ones before; it answers whether the whole block was read. UI thread.
    bool ReadMappings(Util::DataStream& stream);
    void WriteMappings(Util::DataStream& stream) const;

    // Sets every parameter assigned to the source from value in [inMin, inMax];
    // true when one was set. Audio thread; real-time safe.
    bool ApplyControllerValue(const String& source, float inMin, float inMax, float value) KV_REALTIME;
    // The same for a controller number; numbers from 128 on set nothing.
    bool ApplyControllerValue(uint32_t controller, float inMin, float inMax, float value) KV_REALTIME;

    // Control changes are ignored while disabled. Any thread.
    void SetEnabled(bool enabled) { enabled_.store(enabled); }
    bool IsEnabled() const { return enabled_.load(); }

    // The low side of the command pipe. UI thread.
    void ServicePipe();
    Atomic::CommandPipe& GetPipe() { return *pipe_; }

    String KeyName(const String& keyPath) const { return keyName_ ? keyName_(keyPath) : String(); }
    // UI side.
    const MappingTable& GetMappings() const { return mappings_; }
    const std::map<String, String>& GetNameTable() const { return names_; }
    boost::signals2::signal<void()>& GetChangedSignal() { return changed_; }

private:
    class KeyMap : public Controller::KeyValueCoding {
    public:
        explicit KeyMap(Controller::KeyValueCoding* dspSet) : dspSet_(dspSet) {}
        std::any ValueForKey(const String& key) override;
        std::set<String> AllKeys() const override;

    private:
        Controller::KeyValueCoding* dspSet_;
    };
    class ParamDataCommand;

    checked_value<ControllerEntry> Resolve(const String& targetKey);
    bool ReadBlock(Util::DataStream& stream);
    void Publish();
    void Store();

    KeyMap keyMap_;
    KeyNameFunction keyName_;
    Util::ConfigFile* settings_;
    String valueName_;
    Atomic::CriticalSection& processingLock_;
    boost::signals2::signal<void()> changed_;
    MappingTable mappings_;
    std::map<String, String> assignments_;
    ControllerTable controllers_;
    std::map<String, String> names_;
    bool loading_ = false;
    std::atomic<bool> enabled_ {true};
    // Audio side: exchanged by ParamDataCommand, read by ApplyControllerValue.
    std::shared_ptr<ControllerTable> processingControllers_;
    std::shared_ptr<MappingTable> processingMappings_;
    // Built here so that the audio side never makes a text.
    std::array<String, kControllerCount> sourceTexts_;
    // Last, so that it goes first: queued commands still point at this remapper.
    std::unique_ptr<Atomic::CommandPipe> pipe_;
};
