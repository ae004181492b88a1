// Test labels: x11
#include "platform/window/X11WindowSystem.h"

#include "platform/window/X11SystemTest.h"
#include "support/Eventually.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Platform::Window;

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t kSendBurst = 0x401;
constexpr uint32_t kGaveUp = 0x402;
constexpr int kBurst = 20;

// Posts kGaveUp to the window once the patience has run out, so that a loop blocked on events
// that never come ends and fails instead of hanging.
class Watchdog {
public:
    Watchdog(WindowSystem& system, Handle window)
        : thread_([this, &system, window] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, TestSupport::kPatience, [this] { return stopped_; }))
                  system.Post(window, kGaveUp, 0, 0);
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
    std::thread thread_;
};

class X11EventLoop : public X11SystemTest {
protected:
    void SetUp() override
    {
        X11SystemTest::SetUp();
        if (HasFatalFailure())
            return;
        peer = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(peer, nullptr);
    }
    void TearDown() override
    {
        system.reset();
        if (peer != nullptr)
            XCloseDisplay(peer);
    }

    Handle Make(std::function<void(uint32_t, int64_t)> procedure)
    {
        WindowDescription description;
        description.style.popup = true;
        description.rect = {0, 9, 0, 9};
        return system->CreateWindow(description, [procedure](Handle, uint32_t message, uint64_t, int64_t lParam) {
            procedure(message, lParam);
            return int64_t {0};
        });
    }

    // A burst of moves from another client, each at its own place: the loop must hand on every
    // one, in order.
    void SendBurst(Handle window)
    {
        const ::Window xid = X11WindowId(*system, window);
        for (int i = 1; i <= kBurst; ++i) {
            XEvent event {};
            event.xconfigure.type = ConfigureNotify;
            event.xconfigure.event = event.xconfigure.window = xid;
            event.xconfigure.x = i;
            event.xconfigure.width = event.xconfigure.height = 10;
            XSendEvent(peer, xid, False, StructureNotifyMask, &event);
        }
        // Once the peer has its answer, the server has the burst on its way to us.
        XSync(peer, False);
    }

    Display* peer = nullptr;
};

} // namespace

// Events that reach the socket while a message is being handled, after the queue was last read:
// every way of running the queue takes them all, in order, without waiting for anything else
// (no timer runs, nothing else is posted). "taken off the socket": the handler then asks the
// server something of its own, whose answer brings the burst into Xlib's buffers, where no poll
// of the socket sees it.
TEST_F(X11EventLoop, EventsArrivingWhileAMessageIsHandledAreAllTakenInOrder)
{
    using Loop = std::function<void(WindowSystem&, const std::function<bool()>&)>;
    const Loop peekAndSleep = [](WindowSystem& queue, const std::function<bool()>& done) {
        while (!done()) {
            Message message;
            if (queue.Peek(message, true))
                queue.Dispatch(message);
            else
                usleep(1000);
        }
    };
    const Loop peekAndWait = [](WindowSystem& queue, const std::function<bool()>& done) {
        while (!done()) {
            Message message;
            if (queue.Peek(message, true))
                queue.Dispatch(message);
            else
                queue.Wait();
        }
    };
    const Loop get = [](WindowSystem& queue, const std::function<bool()>& done) {
        Message message;
        while (!done() && queue.Get(message))
            queue.Dispatch(message);
    };
    const Loop hostPoll = [](WindowSystem& queue, const std::function<bool()>& done) {
        while (!done()) {
            pollfd descriptor {queue.GetEventDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, 1000);
            queue.PumpPending();
        }
    };
    const struct {
        const char* name;
        Loop loop;
    } loops[] = {{"Peek, sleeping when empty", peekAndSleep},
                 {"Peek, waiting when empty", peekAndWait},
                 {"Get", get},
                 {"a host's poll of the descriptor, then PumpPending", hostPoll}};
    for (const auto& [name, loop] : loops) {
        for (const bool takenOffTheSocket : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (takenOffTheSocket ? ", taken off the socket" : ""));
            std::vector<int64_t> moves;
            bool gaveUp = false;
            Handle window = 0;
            window = Make([&](uint32_t message, int64_t lParam) {
                if (message == WM_MOVE)
                    moves.push_back(lParam);
                if (message == kGaveUp)
                    gaveUp = true;
                if (message == kSendBurst) {
                    SendBurst(window);
                    if (takenOffTheSocket)
                        system->GetCursorPosition();
                }
            });
            ASSERT_NE(window, 0u);
            {
                const Watchdog watchdog(*system, window);
                system->Post(window, kSendBurst, 0, 0);
                loop(*system, [&] { return gaveUp || moves.size() >= kBurst; });
            }
            std::vector<int64_t> expected;
            for (int i = 1; i <= kBurst; ++i)
                expected.push_back(MakePointLParam(i, 0));
            EXPECT_FALSE(gaveUp) << "the loop was still waiting after " << TestSupport::kPatience.count() << " s";
            EXPECT_EQ(moves, expected);
            system->DestroyWindow(window);
        }
    }
}

// A loop woken by nothing but its timer reads the server's socket at most once a wake: once
// after it has sent requests (a presented frame), else not at all. Counted, not timed.
TEST_F(X11EventLoop, AnIdleLoopReadsTheServerAtMostOncePerWake)
{
    for (const bool presents : {false, true}) {
        SCOPED_TRACE(presents ? "a frame presented each tick" : "nothing drawn");
        std::vector<uint32_t> pixels(10 * 10, 0x336699u);
        int ticks = 0;
        Handle window = 0;
        window = Make([&](uint32_t message, int64_t) {
            if (message != WM_TIMER)
                return;
            ++ticks;
            if (presents)
                system->Present(window, {pixels.data(), 10, 10, 10}, {{0, 9, 0, 9}}, {});
        });
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(system->SetTimer(window, 1, 2));
        Message message;
        // Whatever creating the window brought is read first.
        while (ticks < 5 && system->Get(message))
            system->Dispatch(message);
        const int ticksBefore = ticks;
        const uint64_t readsBefore = X11ServerReads(*system);
        while (ticks < ticksBefore + 50 && system->Get(message))
            system->Dispatch(message);
        const uint64_t reads = X11ServerReads(*system) - readsBefore;
        // A tick's frame is requests sent, which may bring events into Xlib's buffers: one read.
        EXPECT_LE(reads, static_cast<uint64_t>(ticks - ticksBefore));
        if (!presents) {
            EXPECT_EQ(reads, 0u) << "nothing was sent and the socket stayed quiet";
        }
        system->DestroyWindow(window);
    }
}
