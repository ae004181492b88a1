#pragma once

#include <functional>
#include <memory>

// The library's one UI event thread. A host knows nothing of the window queue behind the
// instances' UI timers (and editors), so unless the process installed a window system of its
// own, which its own thread then pumps, the library makes and pumps that queue here: the
// instances' windows and timers are made and destroyed on this thread, and the headless
// system's clock follows real time. Started by the first instance that asks, stopped when the
// last lets go (or when the library is unloaded).
class PluginUIThread {
public:
    // The running thread, started when none runs; null when the process pumps a window
    // system of its own. Any thread.
    static std::shared_ptr<PluginUIThread> Acquire();
    // Runs work on the UI thread and waits for it (what it throws is thrown here); at once
    // when called there or when the thread has stopped. Any thread but inside a lock the UI
    // thread's work takes.
    void Invoke(const std::function<void()>& work);
    // Stops the loop and waits for it; on the UI thread itself, lets it end after the
    // message being handled. Pending work runs first. Any thread.
    ~PluginUIThread();

    PluginUIThread(const PluginUIThread&) = delete;
    PluginUIThread& operator=(const PluginUIThread&) = delete;

    struct State;

private:
    PluginUIThread();

    std::shared_ptr<State> state_;
};

// Runs work on the library's UI thread when there is one, else at once.
inline void RunOnUIThread(const std::shared_ptr<PluginUIThread>& thread, const std::function<void()>& work)
{
    if (thread)
        thread->Invoke(work);
    else
        work();
}
