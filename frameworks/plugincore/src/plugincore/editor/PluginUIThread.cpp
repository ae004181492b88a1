#include "plugincore/editor/PluginUIThread.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11WindowSystem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

using Platform::Window::HeadlessWindowSystem;
using Platform::Window::WindowSystem;

namespace {

// How late the loop may see a due timer when nothing else wakes it.
constexpr int kPumpMs = 5;

uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

struct PluginUIThread::State {
    struct Work {
        const std::function<void()>* run = nullptr;
        std::exception_ptr error;
        bool finished = false;
    };

    std::thread thread;
    std::atomic<std::thread::id> id {};
    std::atomic<bool> quit {false};
    int wake = -1;
    std::mutex mutex;
    std::condition_variable done;
    std::deque<Work*> queue;
    bool stopped = false; // the loop ended: work runs on its caller's thread

    ~State()
    {
        if (wake >= 0)
            ::close(wake);
    }

    void Wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    void RunQueued()
    {
        std::deque<Work*> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(queue);
        }
        for (Work* work : taken) {
            try {
                (*work->run)();
            } catch (...) {
                work->error = std::current_exception(); // the caller's to handle
            }
            const std::lock_guard lock(mutex);
            work->finished = true;
        }
        if (!taken.empty())
            done.notify_all();
    }

    void Loop()
    {
        WindowSystem& system = WindowSystem::Current();
        // The default system runs on a clock of its owner's: here, real time.
        auto* headless = dynamic_cast<HeadlessWindowSystem*>(&system);
        uint32_t last = NowMs();
        while (!quit.load()) {
            RunQueued();
            if (headless != nullptr) {
                const uint32_t now = NowMs();
                headless->Sleep(now - last);
                last = now;
            }
            try {
                system.PumpPending();
            } catch (...) {
                // A window procedure's failure is that window's: the queue goes on for the rest.
            }
            pollfd descriptors[2] = {{system.GetEventDescriptor(), POLLIN, 0}, {wake, POLLIN, 0}};
            ::poll(descriptors, 2, kPumpMs);
            uint64_t count = 0;
            if ((descriptors[1].revents & POLLIN) != 0) [[maybe_unused]]
                const auto read = ::read(wake, &count, sizeof count);
        }
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        RunQueued();
    }

    // Idempotent. On the loop's own thread the loop ends after what it handles now.
    void Stop()
    {
        quit = true;
        Wake();
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
};

namespace {

// The running loop of the process. The loops never overlap: one stops before the next starts.
struct Registry {
    // The window system is chosen once, before the first timer, and made first, so that it
    // outlives the loop at exit: X11 when a display opens, else (or with VESK_HEADLESS=1)
    // headless.
    Registry()
    {
        const char* headless = std::getenv("VESK_HEADLESS");
        if (!WindowSystem::IsInstalled() && (headless == nullptr || std::strcmp(headless, "1") != 0))
            // The host's process: its error handler stays its own.
            if (auto x11 = Platform::Window::CreateX11WindowSystem(nullptr, true,
                                                                   Platform::Window::X11Errors::HostsHandler))
                WindowSystem::InstallDefault(std::move(x11));
        (void)WindowSystem::Current();
    }

    std::mutex mutex;
    std::weak_ptr<PluginUIThread> current;
    std::shared_ptr<PluginUIThread::State> running;

    // At unload, with instances the host never destroyed.
    ~Registry()
    {
        const std::lock_guard lock(mutex);
        if (running)
            running->Stop();
        running.reset();
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

PluginUIThread::PluginUIThread() : state_(std::make_shared<State>())
{
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    // The loop holds its state: a loop that ends on its own thread outlives this object.
    state_->thread = std::thread([state = state_, &started] {
        state->id = std::this_thread::get_id();
        started.set_value();
        state->Loop();
    });
    ready.wait();
}

std::shared_ptr<PluginUIThread> PluginUIThread::Acquire()
{
    if (WindowSystem::IsInstalled())
        return nullptr;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    if (std::shared_ptr<PluginUIThread> thread = registry.current.lock())
        return thread;
    // The last holder may still be on its way out: its loop ends before this one starts.
    if (registry.running)
        registry.running->Stop();
    std::shared_ptr<PluginUIThread> thread(new PluginUIThread());
    registry.current = thread;
    registry.running = thread->state_;
    return thread;
}

PluginUIThread::~PluginUIThread()
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    state_->Stop();
    if (registry.running == state_)
        registry.running.reset();
}

void PluginUIThread::Invoke(const std::function<void()>& work)
{
    if (state_->id.load() == std::this_thread::get_id()) {
        work();
        return;
    }
    State::Work item;
    item.run = &work;
    std::unique_lock lock(state_->mutex);
    if (state_->stopped) {
        lock.unlock();
        work();
        return;
    }
    state_->queue.push_back(&item);
    state_->Wake();
    state_->done.wait(lock, [&item] { return item.finished; });
    if (item.error)
        std::rethrow_exception(item.error);
}
