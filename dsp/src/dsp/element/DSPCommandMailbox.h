#pragma once

namespace DSP {

class DSPCommand;

// Where commands for one element are posted; the element is its own mailbox.
class DSPCommandMailbox {
public:
    virtual ~DSPCommandMailbox() = default;
    // Ownership of the command passes to the mailbox. Any thread, normally the UI
    // thread; not real-time safe.
    virtual void PostCommand(DSPCommand* command) = 0;
};

} // namespace DSP
