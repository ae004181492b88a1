#pragma once

// A frame of windows to design and the design aid over it, with a registry of the run's own, for
// the benchmarks of the design tools. A derived scene fills the frame under `root`, calls
// AttachAid(), then builds its tool in a frame of its own (destroyed first, as its member).

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/design/DesignAid.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

struct DesignScene {
    explicit DesignScene(const char* name)
        : hive((std::filesystem::temp_directory_path() /
                (std::string(name) + "-" + std::to_string(::getpid()) + ".sqlite3"))
                   .string())
    {
        ::setenv("VESK_REGISTRY", hive.c_str(), 1);
        canvas = std::make_unique<UI::Canvas>(name);
        designed = std::make_unique<UI::Frame>(canvas.get(), 0, nullptr, UI::Point {}, UI::Rect {0, 999, 0, 999});
        root = new UI::Window(designed.get(), nullptr, "Root");
    }
    ~DesignScene()
    {
        aid.reset();
        aidFrame.reset();
        designed.reset();
        canvas.reset();
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(hive + suffix, ignored);
    }
    // Once the designed frame is filled, as the design aid meets a finished editor.
    void AttachAid()
    {
        aidFrame = std::make_unique<UI::Frame>(canvas.get());
        aid = std::make_unique<UI::DesignAid>(aidFrame.get());
        aid->SetDesignFrame(designed.get());
    }

    std::string hive;
    std::unique_ptr<UI::Canvas> canvas;
    std::unique_ptr<UI::Frame> designed;
    UI::Window* root = nullptr;
    std::unique_ptr<UI::Frame> aidFrame;
    std::unique_ptr<UI::DesignAid> aid;
};
