#include "platform/window/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

using namespace Platform::Window;

namespace {

// A private X server for this program: started on a display number it picks itself, stopped
// by its process id when the tests end, failed or not.
class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server writes the display number to descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        std::string fd = "3";
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), fd.data(),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1280x1024x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                        // The server would reset, refusing connections, whenever its last client goes.
                        const_cast<char*>("-noreset"), nullptr};
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd descriptor {fds[0], POLLIN, 0};
            if (poll(&descriptor, 1, 1000) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    static const std::string& Display() { return display_; }

private:
    pid_t pid_ = 0;
    static inline std::string display_;
};

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_SKIP() << "no X server could be started";
        system = CreateX11WindowSystem(PrivateXServer::Display().c_str());
        ASSERT_NE(system, nullptr);
    }

    Handle Make(const Rect& rect)
    {
        WindowDescription description;
        description.style.popup = true; // placed exactly where asked, with no window manager
        description.rect = rect;
        return system->CreateWindow(description, [this](Handle, uint32_t message, uint64_t wParam, int64_t) {
            messages.push_back({message, wParam});
            return int64_t {0};
        });
    }

    // Pumps until the window has had the message, with a generous bound.
    bool WaitFor(uint32_t message)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& [seen, w] : messages)
                if (seen == message)
                    return true;
            Message next;
            if (system->Peek(next, true))
                system->Dispatch(next);
            else
                usleep(1000);
        }
        return false;
    }

    std::vector<std::pair<uint32_t, uint64_t>> messages;
    std::unique_ptr<WindowSystem> system;
};

} // namespace

TEST_F(X11Windows, APresentedSurfaceIsWhatTheServerShowsWithSharedMemoryAndWithout)
{
    for (const bool shared : {true, false}) {
        auto next = CreateX11WindowSystem(PrivateXServer::Display().c_str(), shared);
        ASSERT_NE(next, nullptr);
        system = std::move(next);
        messages.clear();
        const Handle window = Make({40, 71, 30, 49}); // 32 x 20
        system->ShowWindow(window, true, false);
        ASSERT_TRUE(WaitFor(WM_PAINT)) << "mapped windows are exposed";
        std::vector<uint32_t> pixels(32 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[y * 32 + x] = 0x80000000u | static_cast<uint32_t>(x * 8) << 16 |
                                     static_cast<uint32_t>(y * 12) << 8 | static_cast<uint32_t>((x + y) * 3);
        // Two rectangles with an offset, then the rest: the server must end with the whole surface.
        ASSERT_TRUE(system->Present(window, {pixels.data(), 32, 20, 32}, {{0, 15, 0, 9}, {16, 31, 10, 19}}, {}));
        ASSERT_TRUE(system->Present(window, {pixels.data(), 32, 20, 32}, {{16, 31, 0, 9}, {0, 15, 10, 19}}, {}));
        EXPECT_EQ(UsesSharedMemory(*system), shared) << "Xvfb offers shared memory";
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += system->GetScreenPixel({40 + x, 30 + y}) != (pixels[y * 32 + x] & 0xFFFFFFu);
        EXPECT_EQ(wrong, 0) << "alpha is not shown, every colour is; shared " << shared;
    }
}

TEST_F(X11Windows, PostsFromAnotherThreadAndTimersReachTheProcedure)
{
    const Handle window = Make({0, 9, 0, 9});
    ASSERT_TRUE(system->SetTimer(window, 5, 10));
    ASSERT_TRUE(WaitFor(WM_TIMER));
    std::thread poster([&] { system->Post(window, 0x401, 7, 0); });
    poster.join();
    EXPECT_TRUE(WaitFor(0x401));
    pollfd descriptor {system->GetEventDescriptor(), POLLIN, 0};
    system->Post(window, 0x402, 0, 0);
    EXPECT_EQ(poll(&descriptor, 1, 30000), 1) << "a host polling the descriptor sees posts";
}

TEST_F(X11Windows, AResizeComesBackAsSizeAndTheWorkAreaIsTheScreen)
{
    const Handle window = Make({10, 19, 10, 19});
    system->ShowWindow(window, true, false);
    ASSERT_TRUE(system->SetClientRect(window, {10, 109, 10, 59}));
    EXPECT_TRUE(WaitFor(WM_SIZE));
    EXPECT_EQ(system->GetClientRect(window), (Rect {10, 109, 10, 59}));
    EXPECT_EQ(system->GetWorkArea(), (Rect {0, 1279, 0, 1023}));
}
