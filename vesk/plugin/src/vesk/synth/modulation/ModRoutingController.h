#pragma once

#include "vesk/synth/modulation/ModulationRouter.h"

#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Util {
class DataStream;
}

namespace DSP::Vesk {

// Where the rest of the system changes, queries, stores and restores modulation
// routings. Each target slot (module input, slot 0-2) is mirrored in two enum
// parameters the editor binds to through "routing.<Module>_<Input>_Target<n>_ModSource"
// and "..._ModType"; the router carries the routings to the audio side. One per
// element set, UI thread only: never call it from the audio thread.
class ModRoutingController : public Controller::KeyValueCoding {
public:
    static constexpr uint32_t kSlotCount = 3;
    // Source numbers 0 (none) to 22.
    static constexpr uint32_t kSourceCount = 23;
    static constexpr uint32_t kStartMarker = 0xDEADFEED;
    static constexpr uint32_t kEndMarker = 0xDEADBABE;

    struct SlotParams {
        std::shared_ptr<Controller::EnumParamMemory> source;
        std::shared_ptr<Controller::EnumParamMemory> type;
    };
    using TargetSlots = std::array<SlotParams, kSlotCount>;

    ModRoutingController() = default;
    ModRoutingController(const ModRoutingController&) = delete;
    ModRoutingController& operator=(const ModRoutingController&) = delete;
    ~ModRoutingController() override;

    // Fires after every change operation.
    boost::signals2::signal<void()>& GetChangedSignal() { return changed_; }

    void SetRouter(std::shared_ptr<ModulationRouter> router);
    const std::shared_ptr<ModulationRouter>& GetRouter() const { return router_; }
    // Adds the module to the router, fresh slot parameters for each of its inputs and
    // its source number (0 for modules that are only targets).
    void RegisterModule(const ModuleHandle& module, uint32_t source);

    // Slots outside 0-2 are ignored.
    void Connect(const String& source, const String& output, const String& target, const String& input, uint32_t slot);
    void Disconnect(const String& target, const String& input, uint32_t slot);
    void DisconnectSource(const String& source);
    void DisconnectSourceFromTarget(const String& source, const String& target, const String& input);

    bool IsTargetSlotUsed(const String& target, const String& input, uint32_t slot) const;
    uint32_t GetSlotSource(const String& target, const String& input, uint32_t slot) const;
    std::shared_ptr<const String> GetSlotSourceName(const String& target, const String& input, uint32_t slot) const;
    int32_t GetCombineOperation(const String& target, const String& input, uint32_t slot) const;
    std::vector<std::pair<String, String>> ListTargetsOfSource(const String& source) const;
    // An EnumParam* for "<Module>_<Input>_Target<n>_ModSource" or "..._ModType"; empty otherwise.
    std::any ValueForKey(const String& key) override;

    // Routing blocks, framed by the two markers. Stream failures of the markers and
    // of the default block reach the caller as Util::Exception::DataStreamIO.
    bool WriteRouting(Util::DataStream& stream) const;
    static void WriteDefaultRouting(Util::DataStream& stream);
    bool WritePoolRouting(Util::DataStream& stream, uint32_t pool) const;
    // False on a stream error; what was read before it stays connected. A read is a
    // state load, not an edit: it fires no change signal.
    bool ReadRouting(Util::DataStream& stream);
    bool ReadPoolRouting(Util::DataStream& stream, uint32_t pool);

    // The display name of source number n ("None" for 0 and past the last).
    static const std::shared_ptr<const String>& GetSourceDisplayName(uint32_t source);
    // The combine code chosen for slot a (source c) joined by the next used slot (source d).
    static int32_t ChooseCombineOperation(uint32_t c, uint32_t d);

    const std::map<String, TargetSlots>& GetTargets() const { return targets_; }
    // 0 for a name the table does not hold.
    uint32_t GetSourceNumber(const String& module) const;

private:
    const TargetSlots* FindTarget(const String& target, const String& input) const;
    // Type and source of a slot from the router's answer for the source.
    void MirrorConnection(const String& source, const String& output, const String& target, const String& input,
                          uint32_t slot);
    void ClearSlot(const String& target, const String& input, uint32_t slot);
    void ClearAllSlots();
    // Removes every routing the router lists from source into target (input or
    // all inputs when input is null).
    void DisconnectRoutings(const String& source, const String& target, const String* input);
    // The records after the start marker, up to the end marker or the stream's end.
    void ReadRecords(Util::DataStream& stream);
    // Replaces the whole routing (pool null) or the routings into one pool module.
    bool ReadBlock(Util::DataStream& stream, const String* pool);

    std::shared_ptr<ModulationRouter> router_;
    std::map<String, TargetSlots> targets_;
    std::map<String, uint32_t> sources_;
    boost::signals2::signal<void()> changed_;
};

} // namespace DSP::Vesk
