#pragma once

#include "standalone/engine/EngineCommand.h"

#include <cstdint>

namespace Velmar {

class Plugin;

// Inserts, removes, bypasses or resets a plug-in of a chain or a track list.
// A removed plug-in travels back and is deleted by the UI step, never on the audio thread; so is
// one whose insert the engine refused.
class PluginInsertCommand : public EngineCommand {
public:
    enum Operation : int32_t { Insert = 0, Remove = 1, SetBypass = 2, Reset = 3 };

    PluginInsertCommand(int32_t operation, uint32_t trackIndex, bool onTrack, Plugin* plugin, uint32_t position,
                        bool bypassed, int32_t chain)
        : operation_(operation), track_(trackIndex), onTrack_(onTrack), plugin_(plugin), position_(position),
          bypassed_(bypassed), chain_(chain)
    {
    }
    // A removed or refused plug-in that never got back to the UI step dies with the command. UI thread.
    ~PluginInsertCommand() override;
    // Audio side; real-time safe. True only when a remove took the plug-in out.
    bool ExecuteHigh() override;
    // UI thread: deletes the removed plug-in.
    bool ExecuteLow() override;

private:
    int32_t operation_;
    uint32_t track_;
    bool onTrack_;
    Plugin* plugin_;
    uint32_t position_;
    bool bypassed_;
    int32_t chain_;
    // The plug-in is the command's to free: taken out by a remove or refused by an insert.
    bool holdsPlugin_ = false;
};

} // namespace Velmar
