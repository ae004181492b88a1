#pragma once

// A window manager (openbox) on a private X server, started for one test and stopped by its
// process id when it ends. Ready once it names its check window on the root window, as the
// desktop standard has a running window manager do.

// Before Xlib, whose macros clash with the test framework's names.
#include "platform/window/PrivateXServer.h"
#include "support/Eventually.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

class PrivateWindowManager {
public:
    // home: a folder of the test's, so that no user configuration is read.
    PrivateWindowManager(const std::string& display, const std::string& home)
    {
        std::vector<std::string> environment {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                              "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
        if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, envp.data()) != 0) {
            pid_ = 0;
            failure_ = "openbox could not be started (is it installed?)";
            return;
        }
        Display* watcher = XOpenDisplay(display.c_str());
        if (watcher == nullptr) {
            failure_ = "the display did not open";
            return;
        }
        ready_ = TestSupport::Eventually([&] {
                     int status = 0;
                     if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                         pid_ = 0;
                         return true; // ended: not ready, see below
                     }
                     return ChecksItself(watcher);
                 }) &&
                 pid_ != 0;
        if (!ready_)
            failure_ = pid_ == 0 ? "openbox ended at start" : "openbox never named its check window";
        XCloseDisplay(watcher);
    }
    ~PrivateWindowManager()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateWindowManager(const PrivateWindowManager&) = delete;
    PrivateWindowManager& operator=(const PrivateWindowManager&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Failure() const { return failure_; }

private:
    // The root window's _NET_SUPPORTING_WM_CHECK names a window whose own property names itself.
    static bool ChecksItself(Display* display)
    {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto read = [&](::Window window) -> ::Window {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            ::Window named = 0;
            if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                   &data) == Success &&
                data != nullptr && format == 32 && count == 1)
                named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
            if (data != nullptr)
                XFree(data);
            return named;
        };
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const ::Window named = read(DefaultRootWindow(display));
        const bool ready = named != 0 && read(named) == named;
        XSync(display, False);
        XSetErrorHandler(previous);
        return ready;
    }

    pid_t pid_ = 0;
    bool ready_ = false;
    std::string failure_;
};
