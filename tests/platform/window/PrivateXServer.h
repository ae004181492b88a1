#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// A private X server for this program: started on a display number it picks itself, stopped
// by its process id when the tests end, failed or not. Many test processes start servers at
// once, and two servers can race for one display number: a server that lost the race (it
// ended, or the display's lock names another process) is replaced by a fresh one, and a test
// never goes on against a server of someone else's.
class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt)
            Start();
    }
    void TearDown() override { Stop(); }
    static const std::string& Display() { return display_; }
    // Why no server runs, for the tests' failure message.
    static const std::string& Failure() { return failure_; }

private:
    void Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            failure_ = "no private X server: pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server writes the display number to descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // Not the test's own output: a test that crashes leaves the server running, and a server
        // holding the test's output would keep the test runner waiting on it until its timeout.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
            failure_ = "no private X server: Xvfb could not be started (is it installed?)";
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
        if (number.empty()) {
            failure_ = "no private X server: Xvfb named no display";
            Stop();
            return;
        }
        if (!OwnsDisplay(number)) {
            failure_ = "no private X server: display :" + number + " is not served by our Xvfb";
            Stop();
            return;
        }
        display_ = ":" + number;
        failure_.clear();
    }
    // The server still runs and listens on the display's socket itself (a server started with
    // -displayfd keeps no lock file that would name it).
    bool OwnsDisplay(const std::string& number) const
    {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != 0)
            return false;
        std::ifstream table("/proc/net/unix");
        const std::string socketName = "@/tmp/.X11-unix/X" + number;
        std::string line;
        std::string inode;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string field;
            std::vector<std::string> parts;
            while (fields >> field)
                parts.push_back(field);
            // Num RefCount Protocol Flags Type St Inode Path
            if (parts.size() == 8 && parts[7] == socketName)
                inode = parts[6];
        }
        if (inode.empty())
            return false;
        const std::string wanted = "socket:[" + inode + "]";
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
            std::error_code readError;
            if (std::filesystem::read_symlink(entry.path(), readError).string() == wanted)
                return true;
        }
        return false;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

    pid_t pid_ = 0;
    static inline std::string display_;
    static inline std::string failure_ = "no private X server was started";
};
