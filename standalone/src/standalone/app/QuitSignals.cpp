/*
 * Turns SIGTERM and SIGINT into plain function calls on a watcher thread. Both signals are
 * blocked, so they stay pending and can be read from a signal descriptor; the watcher polls that
 * descriptor next to an event descriptor used only to stop it.
 */
#include "standalone/app/QuitSignals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

namespace Standalone {

namespace {

sigset_t QuitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void QuitSignals::Block()
{
    const sigset_t set = QuitSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignals::QuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    Block();
    const sigset_t set = QuitSet();
    signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signalFd_ < 0 || stopFd_ < 0) {
        // Without a descriptor the signals keep their default: they end the process.
        for (int* fd : {&signalFd_, &stopFd_})
            if (*fd >= 0) {
                // Setting -1 makes IsWatching false and keeps the destructor from closing the
                // descriptor twice.
                close(*fd);
                *fd = -1;
            }
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    watcher_ = std::thread([this] { Watch(); });
}

QuitSignals::~QuitSignals()
{
    // The thread is joined before the descriptors are closed, so it never polls a closed one. It
    // is not joinable if the setup failed.
    if (watcher_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(stopFd_, &one, sizeof one);
        watcher_.join();
    }
    for (const int fd : {signalFd_, stopFd_})
        if (fd >= 0)
            close(fd);
}

void QuitSignals::Watch()
{
    for (;;) {
        pollfd descriptors[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(descriptors, 2, -1) < 0)
            continue;
        // Stop is tested first, so signals still pending then are not reported.
        if ((descriptors[1].revents & POLLIN) != 0)
            return;
        signalfd_siginfo info {};
        // Drains the queue; the descriptor is non-blocking, so an empty one fails the read and
        // ends the loop.
        while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            if (onSignal_)
                onSignal_();
    }
}

} // namespace Standalone
