/*
 * Applies its stored change through the engine; without one it does nothing.
 */
#include "standalone/engine/TransportCommand.h"

#include "standalone/engine/Engine.h"

namespace Velmar {

bool TransportCommand::ExecuteHigh()
{
    if (Engine* engine = GetEngine())
        engine->ApplyTransport(change_);
    return false;
}

} // namespace Velmar
