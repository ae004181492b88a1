#pragma once

// A dummy audio server of the test program's own, under a name no other program
// uses, made the default for this process. Stopped by the destructor, also when a
// test fails.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/audio/JackClient.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

inline int RunAndWait(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class JackServer {
public:
    // A server takes one of kSlots fixed slots, held by a file lock for its life: the
    // name stays short (the server's socket path must fit a socket address), and a
    // server that died uncleanly leaves a registry entry its slot's next server
    // reclaims (the registry has room for eight). Under CTest the slot is the one its
    // resource allocation gave the test (resource "jack_server"), so that tests waiting
    // for a server hold no runner's place; the lock still guards against other runs on
    // the machine. Run alone, a program tries every slot and waits for the last.
    // synchronous: the server waits up to 5 s for late clients instead of skipping them.
    // The slot is queued for without a deadline of our own (ctest's bounds the
    // program): the programs ahead each hold it for their whole run. Only the
    // server's start, once the slot is ours, is timed (startBound). realtime: the server
    // and its clients' threads are scheduled in real time where the system allows it
    // (the benchmark's setting; the tests run without).
    explicit JackServer(unsigned period = 256, unsigned rate = 48000, bool synchronous = false,
                        std::chrono::seconds startBound = std::chrono::seconds(120), bool realtime = false)
    {
        const int allocated = AllocatedSlot();
        const int first = allocated > 0 ? allocated : 1;
        const int last = allocated > 0 ? allocated : kSlots;
        for (int slot = first; slot <= last && slot_ < 0; ++slot) {
            const int fd = open(SlotLock(slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            // The others are only tried; the last one is waited for.
            const int how = slot == last ? LOCK_EX : LOCK_EX | LOCK_NB;
            int locked = -1;
            do
                locked = flock(fd, how);
            while (locked != 0 && errno == EINTR);
            if (locked == 0) {
                slot_ = slot;
                slotFd_ = fd;
            } else {
                close(fd);
            }
        }
        if (slot_ < 0)
            return;
        name_ = "vesk-test-" + std::to_string(slot_);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        std::vector<std::string> args = {"jackd", realtime ? "--realtime" : "--no-realtime"};
        if (synchronous)
            args.insert(args.end(), {"-S", "-t", "5000"});
        args.insert(args.end(), {"-n", name_, "-d", "dummy", "-r", std::to_string(rate), "-p", std::to_string(period)});
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + startBound;
        Spawn(argv);
        // jack_wait gives up at once while the server's socket is not there yet.
        while (pid_ != 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
            // A client of ours must get in too: jack_wait can answer a moment before.
            ready_ = RunAndWait({"jack_wait", "-w", "-s", name_, "-t", "10"}) == 0 &&
                     Platform::Audio::OpenJackClient(name_, "vesk-ready") != nullptr;
            if (ready_)
                break;
            // A server that gave up (the slot's last one, killed with its crashed program, may
            // still be going down under the same name) is started again after its leftovers go.
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                RemoveLeftovers();
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                Spawn(argv);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    ~JackServer()
    {
        Kill(SIGTERM);
        if (slotFd_ >= 0)
            close(slotFd_);
    }

    bool Ready() const { return ready_; }
    const std::string& Name() const { return name_; }
    // The lock file of a slot, for a test that holds it.
    static std::string SlotLock(int slot) { return "/tmp/vesk-jackd-slot-" + std::to_string(slot) + ".lock"; }

    static constexpr int kSlots = 2;

    // The slot CTest's resource allocation gave this test ("id:2,slots:1"), or 0 when the
    // program runs without one.
    static int AllocatedSlot()
    {
        const char* groups = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
        if (groups == nullptr || std::atoi(groups) < 1)
            return 0;
        const char* value = std::getenv("CTEST_RESOURCE_GROUP_0_JACK_SERVER");
        if (value == nullptr || std::strncmp(value, "id:", 3) != 0)
            return 0;
        const int slot = std::atoi(value + 3);
        return slot >= 1 && slot <= kSlots ? slot : 0;
    }

    // Ends the server and reaps it (a bounded wait, then SIGKILL).
    void Kill(int signal)
    {
        if (pid_ == 0)
            return;
        kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = 0;
        RemoveLeftovers();
    }

private:
    // The server dies with the test program, also when the program is killed.
    void Spawn(std::vector<char*>& argv)
    {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid_ < 0)
            pid_ = 0;
    }

    // A killed server leaves its semaphores and socket behind.
    void RemoveLeftovers()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
            if (entry.path().filename().string().find("_" + name_ + "_") != std::string::npos)
                std::filesystem::remove_all(entry.path(), ignored);
    }

    int slot_ = -1;
    int slotFd_ = -1;
    std::string name_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

// Polls until the condition holds, for at most the bound (generous: a loaded
// machine only makes it slower).
template <typename Condition> bool WaitFor(Condition condition, std::chrono::seconds bound = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace TestSupport
