#pragma once

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace UI {

class CanvasUICodeToken;

// Calls a function at a fixed interval on the thread that made the timer, inside the code
// token's lock and a UI-code scope. Low priority rides on a window timer, which comes only
// when the queue is idle. Normal priority has a worker thread post a tick message at the
// interval, as long as the window timer's heartbeat keeps coming (so a thread that stops
// pumping is not flooded) and no tick is outstanding.
class SimpleTimer : private boost::noncopyable {
public:
    static constexpr uint64_t kWindowTimerId = 123722;
    static constexpr uint32_t kDefaultStallWindowMs = 750;
    static constexpr int kNormalPriority = 1;

    // UI thread.
    SimpleTimer(void (*function)(void*), void* context, uint32_t intervalMs, bool tryLock,
                std::shared_ptr<CanvasUICodeToken> codeToken, int priority,
                std::optional<uint32_t> stallWindowMs = std::nullopt);
    SimpleTimer(std::function<void()> callback, uint32_t intervalMs, bool tryLock,
                std::shared_ptr<CanvasUICodeToken> codeToken, int priority,
                std::optional<uint32_t> stallWindowMs = std::nullopt);
    // Any thread. On the creating thread no callback runs after it returns (also when called
    // from the callback itself). From another thread it waits for a running tick to end, then
    // leaves the window to the UI thread.
    virtual ~SimpleTimer();

    bool IsRunning() const { return running_; }

    // What one run of the worker does: posts a tick when due. Tests with a worker too slow to
    // ever run call it themselves. Any thread.
    bool PostTickIfDue();

    struct TimerState;

private:
    void Start(uint32_t intervalMs);
    void StopWorker();

    std::shared_ptr<TimerState> state_;
    std::function<void()> callback_;
    std::shared_ptr<CanvasUICodeToken> codeToken_;
    std::thread::id creatingThread_;
    bool running_ = false;
};

} // namespace UI
