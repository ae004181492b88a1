#include "ui/platform/SimpleTimer.h"

#include "kvbase/util/threads/CriticalSection.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/UICodeToken.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace UI {

using namespace Platform::Window;

namespace {

// The worker never runs faster than a window timer could.
constexpr uint32_t kMinimumWorkerInterval = 10;

} // namespace

// Shared by the timer, its window's procedure and its worker. The flags the worker reads are
// atomic; everything else is the UI thread's.
struct SimpleTimer::TimerState {
    std::function<void()> callback;
    std::shared_ptr<CanvasUICodeToken> codeToken;
    bool tryLock = false;
    std::atomic<bool> stopped {false};
    int priority = 0;
    uint32_t stallWindow = kDefaultStallWindowMs;
    std::atomic<bool> tickPending {false};
    Handle window = 0;
    std::atomic<bool> hadHeartbeat {false};
    std::atomic<uint32_t> lastHeartbeat {0};
    // The destroyed-flag of the tick that runs now.
    bool* runningTick = nullptr;

    std::thread worker;
    std::mutex workerMutex;
    std::condition_variable workerWake;
    bool workerQuit = false;

    bool PostTickIfDue();
    void RunTick();
    void TearDown();
    void JoinWorker();
};

void SimpleTimer::TimerState::JoinWorker()
{
    if (!worker.joinable())
        return;
    {
        const std::lock_guard lock(workerMutex);
        workerQuit = true;
    }
    workerWake.notify_all();
    if (worker.get_id() != std::this_thread::get_id())
        worker.join();
}

void SimpleTimer::TimerState::TearDown()
{
    JoinWorker();
    WindowSystem& system = WindowSystem::Current();
    system.KillTimer(window, kWindowTimerId);
    if (runningTick != nullptr)
        *runningTick = true;
    const Handle gone = window;
    window = 0;
    // The procedure holds this state: destroying the window may free it.
    system.DestroyWindow(gone);
}

void SimpleTimer::TimerState::RunTick()
{
    Atomic::CriticalSection* lock = codeToken ? codeToken->GetLock() : nullptr;
    std::optional<Atomic::ScopedLock> held;
    if (lock != nullptr && tryLock) {
        held.emplace(lock, Atomic::ScopedLock::Try);
        if (!held->IsHeld()) {
            tickPending = false;
            return;
        }
    } else if (lock != nullptr) {
        held.emplace(lock);
    }
    const bool wasStopped = stopped;
    {
        const UICodeScope scope(codeToken);
        if (!wasStopped) {
            bool destroyed = false;
            runningTick = &destroyed;
            if (callback)
                callback();
            if (destroyed)
                return; // the timer went inside its own callback; the state may be gone
            runningTick = nullptr;
            tickPending = false;
        }
    }
    held.reset();
    if (wasStopped)
        TearDown();
}

SimpleTimer::SimpleTimer(void (*function)(void*), void* context, uint32_t intervalMs, bool tryLock,
                         std::shared_ptr<CanvasUICodeToken> codeToken, int priority,
                         std::optional<uint32_t> stallWindowMs)
    : SimpleTimer(function ? std::function<void()>([function, context] { function(context); }) : nullptr, intervalMs,
                  tryLock, std::move(codeToken), priority, stallWindowMs)
{
}

SimpleTimer::SimpleTimer(std::function<void()> callback, uint32_t intervalMs, bool tryLock,
                         std::shared_ptr<CanvasUICodeToken> codeToken, int priority,
                         std::optional<uint32_t> stallWindowMs)
    : state_(std::make_shared<TimerState>()), callback_(std::move(callback)), codeToken_(std::move(codeToken)),
      creatingThread_(std::this_thread::get_id())
{
    state_->callback = callback_;
    state_->codeToken = codeToken_;
    state_->tryLock = tryLock;
    state_->priority = priority;
    state_->stallWindow = stallWindowMs.value_or(kDefaultStallWindowMs);
    Start(intervalMs);
}

void SimpleTimer::Start(uint32_t intervalMs)
{
    WindowSystem& system = WindowSystem::Current();
    WindowDescription description;
    description.style.messageOnly = true;
    const uint32_t tickMessage = Messages::SimpleTimerTick();
    // The procedure keeps the state alive until the window is gone.
    std::shared_ptr<TimerState> state = state_;
    const Handle window = system.CreateWindow(
        description, [state, tickMessage](Handle, uint32_t message, uint64_t wParam, int64_t) -> int64_t {
            if (message == WM_CLOSE) {
                if (state->stopped && state->window != 0)
                    state->TearDown();
                return 0;
            }
            const bool timer = message == WM_TIMER && wParam == kWindowTimerId;
            if (!timer && message != tickMessage)
                return 0;
            if (timer && state->priority == kNormalPriority) {
                state->lastHeartbeat = WindowSystem::Current().TickCount();
                state->hadHeartbeat = true;
                return 0;
            }
            state->RunTick();
            return 0;
        });
    if (window == 0)
        return;
    state_->window = window;
    if (!system.SetTimer(window, kWindowTimerId, intervalMs)) {
        system.DestroyWindow(window);
        state_->window = 0;
        return;
    }
    if (state_->priority == kNormalPriority) {
        const auto period = std::chrono::milliseconds(std::max(intervalMs, kMinimumWorkerInterval));
        // Joined before the state goes.
        state_->worker = std::thread([raw = state_.get(), period] {
            std::unique_lock lock(raw->workerMutex);
            while (!raw->workerWake.wait_for(lock, period, [raw] { return raw->workerQuit; })) {
                lock.unlock();
                raw->PostTickIfDue();
                lock.lock();
            }
        });
    }
    running_ = true;
}

bool SimpleTimer::PostTickIfDue()
{
    return running_ && state_->PostTickIfDue();
}

bool SimpleTimer::TimerState::PostTickIfDue()
{
    // Nothing before the first heartbeat, nothing while the UI thread stalls.
    if (stopped || !hadHeartbeat || tickPending)
        return false;
    const uint32_t now = WindowSystem::Current().TickCount();
    if (now - lastHeartbeat.load() > stallWindow)
        return false;
    tickPending = true;
    WindowSystem::Current().Post(window, Messages::SimpleTimerTick(), 0, 0);
    return true;
}

SimpleTimer::~SimpleTimer()
{
    if (!running_) {
        return;
    }
    if (std::this_thread::get_id() == creatingThread_) {
        state_->stopped = true;
        state_->TearDown();
        return;
    }
    // Another thread: mark the state stopped under the token's lock, so no tick runs the
    // callback after this, then let go of the lock before waiting for the worker.
    Atomic::CriticalSection* lock = codeToken_ ? codeToken_->GetLock() : nullptr;
    if (lock == nullptr || !state_->tryLock) {
        const Atomic::ScopedLock held(lock);
        const UICodeScope scope(codeToken_);
        state_->stopped = true;
    } else if (const Atomic::ScopedLock held(lock, Atomic::ScopedLock::Try); held.IsHeld()) {
        const UICodeScope scope(codeToken_);
        state_->stopped = true;
    } else {
        state_->stopped = true;
    }
    state_->JoinWorker();
    // The UI thread destroys the window (and with it the state) when it reads this.
    WindowSystem::Current().Post(state_->window, WM_CLOSE, 0, 0);
}

} // namespace UI
