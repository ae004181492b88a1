#pragma once

#include "dsp/element/DSPCommand.h"

#include <memory>

namespace DSP {

// Where commands for one element are posted; the element is its own mailbox.
class DSPCommandMailbox {
public:
    virtual ~DSPCommandMailbox() = default;
    // The mailbox owns the command from here on; an empty one is ignored. Any thread,
    // normally the UI thread; not real-time safe.
    virtual void PostCommand(std::unique_ptr<DSPCommand> command) = 0;
};

} // namespace DSP
