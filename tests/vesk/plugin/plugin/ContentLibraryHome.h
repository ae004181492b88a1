#pragma once

// A scratch HOME holding an empty content library where the editor looks for one: an editor
// opened on a real window system, where its message boxes show, then asks nothing at its first
// start. HOME is the caller's again when it goes.

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include <filesystem>

struct ContentLibraryHome {
    ContentLibraryHome()
    {
        std::filesystem::create_directories(folder.Get() / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
    }

    FileTestSupport::ScratchFolder folder;
    FileTestSupport::ScopedEnv home {"HOME", folder.Get().string()};
};
