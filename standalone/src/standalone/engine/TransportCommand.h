#pragma once

#include "standalone/engine/EngineCommand.h"

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace Velmar {

// One change of the transport or of a slot's arming, made by the UI and applied
// by the engine between blocks.
struct TransportChange {
    enum Kind : uint32_t {
        Playing,
        PlayPosition,
        Loop,
        Punch,
        StopPosition,
        CursorPosition,
        SlotArmed,
    };
    Kind kind = Playing;
    bool flag = false;
    uint64_t first = 0;
    uint64_t last = 0;
    checked_value<uint64_t> position;
    uint32_t slot = 0;
};

// Carries a TransportChange through "Velmar::Engine-UI".
class TransportCommand : public EngineCommand {
public:
    explicit TransportCommand(const TransportChange& change) : change_(change) {}
    // Audio thread (or the UI thread while the engine is stopped); real-time safe.
    bool ExecuteHigh() override;

private:
    TransportChange change_;
};

} // namespace Velmar
