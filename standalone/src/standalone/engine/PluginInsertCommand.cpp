/*
 * Passes one plug-in operation to the engine on the audio side and tracks who must free the
 * plug-in. ExecuteHigh sets holdsPlugin_ when the plug-in is left with the command; ExecuteLow or
 * the destructor then deletes it.
 */
#include "standalone/engine/PluginInsertCommand.h"

#include "standalone/engine/Engine.h"

namespace Velmar {

PluginInsertCommand::~PluginInsertCommand()
{
    if (holdsPlugin_)
        delete plugin_;
}

bool PluginInsertCommand::ExecuteHigh()
{
    Engine* engine = GetEngine();
    if (!engine)
        return false;
    switch (operation_) {
    case Insert:
        // A refused plug-in stays with the command, whose deletion on the UI side frees it.
        holdsPlugin_ = !(onTrack_ ? engine->InsertTrackPlugin(track_, plugin_, position_, bypassed_)
                                  : engine->InsertChainPlugin(plugin_, position_, bypassed_, chain_));
        return false;
    case Remove:
        holdsPlugin_ = onTrack_ ? engine->RemoveTrackPlugin(track_, plugin_, position_)
                                : engine->RemoveChainPlugin(plugin_, position_, chain_);
        // The plug-in changed hands if the engine took it out; a failed remove leaves it where it
        // was, with nothing to delete.
        return holdsPlugin_;
    case SetBypass:
        if (onTrack_)
            engine->SetTrackPluginBypass(track_, plugin_, position_, bypassed_);
        else
            engine->SetChainPluginBypass(plugin_, position_, bypassed_, chain_);
        return false;
    case Reset:
        if (onTrack_)
            engine->ResetTrackPlugin(track_, plugin_, position_);
        else
            engine->ResetChainPlugin(plugin_, position_, chain_);
        return false;
    default:
        return false;
    }
}

bool PluginInsertCommand::ExecuteLow()
{
    delete plugin_;
    // Cleared so the destructor does not free it a second time.
    plugin_ = nullptr;
    holdsPlugin_ = false;
    return false;
}

} // namespace Velmar
