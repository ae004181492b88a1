#pragma once

#include <functional>
#include <thread>

namespace Standalone {

// SIGTERM and SIGINT end the program as File > Exit does. The signals stay blocked and are read
// from a signal descriptor by a watcher thread, which only calls back (to post a message to the UI
// thread); no code runs in signal context.
class QuitSignals {
public:
    // Blocks both signals in the calling thread and so in every thread it starts later: first
    // thing in main, before any thread is made.
    static void Block();

    // Watches while it lives; onSignal runs on the watcher thread once for every signal taken.
    explicit QuitSignals(std::function<void()> onSignal);
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    // The signals stay blocked: one that comes during the teardown is dropped at exit.
    ~QuitSignals();

    bool IsWatching() const { return signalFd_ >= 0; }

private:
    void Watch();

    std::function<void()> onSignal_;
    int signalFd_ = -1;
    int stopFd_ = -1;
    std::thread watcher_;
};

} // namespace Standalone
