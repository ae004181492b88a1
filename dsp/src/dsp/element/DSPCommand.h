#pragma once

#include <atomic>

namespace DSP {

// Something that must reach an element's processing side and come back: a
// processing step on the audio thread (or on the posting thread while audio is
// stopped) and a UI step on the UI thread. It circulates between the two while it
// stays alive; once dead the element releases it to the host and deletes it, on
// the UI side only.
class DSPCommand {
public:
    DSPCommand() = default;
    virtual ~DSPCommand() = default;

    DSPCommand(const DSPCommand&) = delete;
    DSPCommand& operator=(const DSPCommand&) = delete;

    // True keeps the command alive. The processing side, under the processing lock.
    virtual bool ExecuteOnProcessing() = 0;
    // True keeps the command alive; a command without UI work dies at its first UI
    // step. UI thread.
    virtual bool ExecuteOnUI() { return false; }
    // The thread that holds the command at the moment.
    virtual bool IsAlive() const { return alive_; }
    // Marks the command; it dies at its next UI step without running ExecuteOnUI.
    // Any thread; real-time safe.
    virtual void Cancel() { cancelled_.store(true, std::memory_order_release); }

    bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Used by the mailbox when a step answers false. The thread that holds the command.
    void MarkDead() { alive_ = false; }

private:
    bool alive_ = true;
    std::atomic<bool> cancelled_ {false};
};

} // namespace DSP
