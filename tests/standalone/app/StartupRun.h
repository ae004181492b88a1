#pragma once

// The standalone program run in this process on headless windows, over the test's settings hive
// and per-user folders; the program's start-up order builds the rest.

#include "standalone/app/Startup.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/app/MainAppWindow.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/NativeMenu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The exit item of the File menu, chosen as the user chooses it.
inline void ChooseExit(UI::MainAppWindow& window)
{
    auto& file = *window.GetHostWindow()->GetMenuBar()->GetPopups().at(0);
    (*file.GetItems().at(3).activated)();
}

// The hive and the per-user folders are the test's; the program's start-up order builds the rest.
struct StartupRun : ::testing::Test, private TestHive::Private {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String(Standalone::Identity::kResourceArchive)));
    }
    ScratchFolder scratch {"standalone-startup"};
    HeadlessWindows windows;
    std::vector<std::string> boxes;
    Standalone::StartOptions options;

    void SetUp() override
    {
        windows->FollowRealClock();
        for (const char* folder : {"run", "state", "data"})
            std::filesystem::create_directories(scratch.path / folder);
        ::chmod((scratch.path / "run").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (scratch.path / "run").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (scratch.path / "state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (scratch.path / "data").c_str(), 1);
        Settings().DeleteKey("Option");
        Settings().DeleteValue("EnableAnalytics");
        // The system's MIDI backend would read the machine's ports.
        options.midi = [] { return std::make_unique<Platform::Midi::ScriptedBackend>(); };
        options.boxes = [this](const UI::Native::MessageBoxRequest& request) {
            boxes.push_back(String::FromWide(request.caption.c_str()).CStr());
            return true;
        };
    }
    static Util::ConfigFile& Settings()
    {
        static Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Vesk2"));
        return settings;
    }
    // A run that leaves through File > Exit at its first tick.
    int RunAndExit()
    {
        options.started = [](UI::MainAppWindow& window) { window.Tick.connect([&window] { ChooseExit(window); }); };
        return Standalone::RunApplication(options);
    }
};
