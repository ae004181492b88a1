// tolvane-vesk2 as a user starts it: on a private X server with a dummy JACK server, over a
// scratch settings hive and runtime folder, watched by a second X client. Each program that
// includes this registers the private server as its test environment.
#pragma once

#include "Canvas/UI/support/ScreenshotPng.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/PrivateWindowManager.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Capture.h"
#include "standalone/devices/JackServer.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VeskProgramRig {

namespace fs = std::filesystem;

// The menu bar's band lies inside the native window, above the editor's 1080 x 630.
constexpr int kMenuBand = 20;
// The Glide knob of the global strip, in the editor's coordinates.
constexpr int kGlideX = 458, kGlideY = 15;

// The titles drawn in the menu band of a window's picture: runs of columns holding text, apart
// by more than a letter's gap.
inline int TitlesInBand(const std::vector<uint32_t>& pixels, int width)
{
    if (pixels.size() < static_cast<size_t>(width) * kMenuBand)
        return 0;
    const uint32_t background = pixels[0];
    int titles = 0, blank = width;
    for (int x = 0; x < width; ++x) {
        bool text = false;
        for (int y = 0; y < kMenuBand - 1 && !text; ++y)
            text = pixels[static_cast<size_t>(y) * width + x] != background;
        if (text && blank > 6)
            ++titles;
        blank = text ? 0 : blank + 1;
    }
    return titles;
}

// The program's windows may go while they are walked: errors are answers here.
inline ::Window ViewableWindow(Display* display, ::Window under, const std::string& title)
{
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window found = FindViewableX11Window(display, under, title);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

struct VeskProgram : testing::Test {
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        ASSERT_TRUE(jack.Ready()) << "jackd did not come up";
        // The program's windows may go while they are read (a program that ended): answers, not faults.
        previousErrors = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        user = XOpenDisplay(PrivateXServer::Display().c_str());
        ASSERT_NE(user, nullptr);
        XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);
        XSync(user, False);
        for (const char* folder : {"run", "state", "data"})
            fs::create_directories(scratch.path / folder);
        ::chmod((scratch.path / "run").c_str(), 0700);
        // A content library where the editor looks first, so it asks nothing at start.
        fs::create_directories(scratch.path / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
        // The system MIDI library keeps its device names for the process's life.
        std::ofstream(scratch.path / "lsan.supp") << "leak:libportmidi\n";
    }
    void TearDown() override
    {
        for (pid_t& child : children)
            if (child > 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
        if (user != nullptr)
            XCloseDisplay(user);
        XSetErrorHandler(previousErrors);
    }
    // The main window once its band shows File, Edit and Help and the editor under it has painted.
    // The first start's tutorial is left out: it covers the editor, whatever a test clicks.
    Window StartShown()
    {
        SetSetting("SimpleTutorialShowAtStart", false);
        Start();
        const Window window = MainWindowPainted();
        EXPECT_NE(window, 0u) << "the main window was never shown and painted";
        if (window == 0)
            return 0;
        EXPECT_TRUE(TestSupport::Eventually([&] {
            return TitlesInBand(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080) == 3;
        })) << "the window never showed its band";
        return window;
    }
    pid_t Start()
    {
        std::vector<std::string> environment {"DISPLAY=" + PrivateXServer::Display(),
                                              "VESK_REGISTRY=" + (scratch.path / "hive.sqlite3").string(),
                                              "XDG_RUNTIME_DIR=" + (scratch.path / "run").string(),
                                              "XDG_STATE_HOME=" + (scratch.path / "state").string(),
                                              "XDG_DATA_HOME=" + (scratch.path / "data").string(),
                                              "HOME=" + scratch.path.string(),
                                              "JACK_DEFAULT_SERVER=" + jack.Name(),
                                              "JACK_NO_AUDIO_RESERVATION=1",
                                              "LSAN_OPTIONS=suppressions=" + (scratch.path / "lsan.supp").string(),
                                              "PATH=/usr/bin:/bin"};
        std::vector<char*> argv {program.data(), nullptr}, envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorLog.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        children.push_back(child);
        return child;
    }
    // The exit code once the program has ended by itself.
    std::optional<int> Ended(pid_t& child)
    {
        int status = 0;
        if (!TestSupport::Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }))
            return std::nullopt;
        child = 0;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::optional<int>(-1);
    }
    // The run's own settings, as the program keeps them.
    std::string Setting(const char* name)
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        const Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        return settings.GetString(String(name), String()).CStr();
    }
    ::Window MainWindowPainted()
    {
        const Window window = NextMappedWindow(user, "Tolvane Vesk 2");
        if (window == 0)
            return 0;
        const bool painted = TestSupport::Eventually([&] {
            const std::vector<uint32_t> pixels = CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand);
            return std::set<uint32_t>(pixels.begin() + std::min<size_t>(pixels.size(), 1080 * kMenuBand), pixels.end())
                       .size() > 16;
        });
        return painted ? window : 0;
    }
    void SetSetting(const char* name, bool value)
    {
        ::setenv("VESK_REGISTRY", (scratch.path / "hive.sqlite3").c_str(), 1);
        Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        settings.SetBool(String(name), value);
    }
    bool AnyMapped()
    {
        XSync(user, False);
        bool mapped = false;
        while (XPending(user) > 0) {
            XEvent event;
            XNextEvent(user, &event);
            mapped = mapped || (event.type == MapNotify && !event.xmap.override_redirect);
        }
        return mapped;
    }

    // What Start() runs, and where its standard error goes (inherited when empty).
    std::string program = VESK_PROGRAM;
    fs::path errorLog;
    TestSupport::JackServer jack;
    ScratchFolder scratch {"vesk-program"};
    Display* user = nullptr;
    XErrorHandler previousErrors = nullptr;
    std::vector<pid_t> children;
};

} // namespace VeskProgramRig
