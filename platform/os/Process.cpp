#include "platform/os/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace Platform::Os {

namespace {

// Holds the spawn attributes and file actions for one start.
class SpawnSetup {
public:
    // With an output descriptor the child's standard output goes there.
    explicit SpawnSetup(int output = -1)
    {
        valid_ = posix_spawnattr_init(&attributes_) == 0;
        if (!valid_)
            return;
        if (posix_spawn_file_actions_init(&actions_) != 0) {
            posix_spawnattr_destroy(&attributes_);
            valid_ = false;
            return;
        }
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // The host may block or catch signals on its threads; the child starts clean.
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Before the descriptors above 2 close: the output may be one of them.
        if (output >= 0 && posix_spawn_file_actions_adddup2(&actions_, output, 1) != 0) {
            posix_spawn_file_actions_destroy(&actions_);
            posix_spawnattr_destroy(&attributes_);
            valid_ = false;
            return;
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Descriptors the host opened without close-on-exec stay with the host.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
    }
    ~SpawnSetup()
    {
        if (valid_) {
            posix_spawn_file_actions_destroy(&actions_);
            posix_spawnattr_destroy(&attributes_);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool IsValid() const
    {
        return valid_;
    }
    const posix_spawnattr_t* Attributes() const
    {
        return &attributes_;
    }
    const posix_spawn_file_actions_t* Actions() const
    {
        return &actions_;
    }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
    bool valid_ = false;
};

// Children started without waiting. Each start first collects those that have
// ended, so a long-running host keeps no more zombies than it has live children
// plus the ones ended since its last start; no reaper thread, which could
// outlive an unloaded plug-in library.
class UnwaitedChildren {
public:
    void Reap()
    {
        std::lock_guard<std::mutex> guard(lock_);
        children_.erase(std::remove_if(children_.begin(), children_.end(),
                                       [](pid_t pid) {
                                           int status = 0;
                                           const pid_t result = waitpid(pid, &status, WNOHANG);
                                           return result == pid || (result < 0 && errno == ECHILD);
                                       }),
                        children_.end());
    }

    void Add(pid_t pid)
    {
        std::lock_guard<std::mutex> guard(lock_);
        children_.push_back(pid);
    }

private:
    std::mutex lock_;
    std::vector<pid_t> children_;
};

UnwaitedChildren& Unwaited()
{
    static UnwaitedChildren children;
    return children;
}

std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    if (arguments.empty())
        argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

void WaitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

} // namespace

bool SpawnProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    if (program.empty())
        return false;
    SpawnSetup setup;
    if (!setup.IsValid())
        return false;
    std::vector<char*> argv = ArgumentVector(program, arguments);

    Unwaited().Reap();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ) != 0)
        return false;
    if (wait)
        WaitFor(child);
    else
        Unwaited().Add(child);
    return true;
}

void ReapEndedChildren()
{
    Unwaited().Reap();
}

bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                  size_t maxBytes)
{
    output.clear();
    if (program.empty())
        return false;
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    pid_t child = 0;
    bool started = false;
    {
        SpawnSetup setup(pipeEnds[1]);
        std::vector<char*> argv = ArgumentVector(program, arguments);
        Unwaited().Reap();
        started = setup.IsValid() &&
                  posix_spawn(&child, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ) == 0;
    }
    close(pipeEnds[1]);
    if (started) {
        // Read to the end, so a talkative child never blocks on a full pipe; keep the start.
        char buffer[1024];
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            if (output.size() < maxBytes)
                output.append(buffer, std::min(size_t(got), maxBytes - output.size()));
        }
        WaitFor(child);
    }
    close(pipeEnds[0]);
    return started;
}

std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string folders(path);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = folder + "/" + name;
            struct stat status {};
            if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string FindCompanionProgram(const std::string& name, const std::string& buildFolder, const std::string& ownFolder,
                                 std::vector<std::string>* searched)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || name.empty())
        return {};
    std::string folder(self, size_t(length));
    folder.erase(folder.rfind('/'));
    const size_t slash = folder.rfind('/');
    std::vector<std::string> candidates {folder + "/" + name};
    // Only a program the build made in its own folder looks in the tree: a test elsewhere in it
    // must not start the real programs.
    if (slash != std::string::npos && folder.compare(slash + 1, std::string::npos, ownFolder) == 0)
        candidates.push_back(folder.substr(0, slash + 1) + buildFolder + "/" + name);
    for (const std::string& candidate : candidates) {
        if (searched != nullptr)
            searched->push_back(candidate);
        struct stat status {};
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace Platform::Os
