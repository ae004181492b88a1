#pragma once

#include "kvbase/util/threads/CommandPipe.h"

namespace Velmar {

class Engine;

// A command travelling through one of the engine's pipes; the pipe stamps the
// engine as its owner when it is posted.
class EngineCommand : public Atomic::Command {
public:
    Engine* GetEngine() const { return static_cast<Engine*>(Owner()); }
};

} // namespace Velmar
