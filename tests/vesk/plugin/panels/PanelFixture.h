/*
 * Sets up what a panel test needs around one window tree, from settings store and canvas to frame,
 * root window and controller. Member order does most of the work: the canvas exists before the
 * frame drawn on it, and the frame before the root window. The constructor body then points the
 * shared platform factory at the test's native window, routes message boxes into two lists, and
 * attaches the view to the controller. The destructor takes the root, the view and the presenter
 * away again while the members they refer to are still alive.
 */
#pragma once

#include "vesk/controllers/VeskController.h"
#include "vesk/panels/PopupManagerBase.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/io/ConfigFile.h"

#include "support/PngFixture.h"
#include "support/PopupHolderView.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace PanelTest {

constexpr UI::Native::NativeWindow kNative = 7;

// A frame on a native window, its skin images written by the test, and a root controller
// without a synthesizer whose root view holds the popup manager. Message boxes are written down
// and answered with `answer`.
struct Fixture : ::testing::Test, TestHive::Private {
    Fixture()
    {
        UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
        platform.SetFocus(kNative);
        platform.SetForegroundWindow(kNative);
        platform.SetWindowUnderAllPoints(kNative);
        // The lambda captures this, so the destructor has to remove it from the shared factory. It
        // reads answer when a box opens, so a test can change the reply between boxes.
        platform.SetMessageBoxPresenter([this](const UI::Native::MessageBoxRequest& request) {
            boxes.push_back(Narrow(request.caption) + ": " + Narrow(request.text));
            icons.push_back(request.iconKind);
            return answer;
        });
        controller.SetView(&view);
        root->SetBounds(0, 0, 1000, 1000);
    }
    ~Fixture() override
    {
        // Deleted by hand because root is a raw pointer. This body runs before the members are
        // destroyed, so the frame and canvas still exist.
        delete root;
        controller.SetView(nullptr);
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
    }

    static std::string Narrow(const std::u16string& text)
    {
        std::string out;
        // Works per UTF-16 unit: each one from 0x80 up becomes a question mark, so a surrogate
        // pair gives two.
        for (char16_t c : text)
            out += c < 0x80 ? char(c) : '?';
        return out;
    }
    static std::string Narrow(const String& text) { return text.CStr(); }

    // A solid image under its resource name ("UI/png/Skin/...").
    void PutImage(const std::string& name, int width, int height, uint32_t color = 0xFF202020u)
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
        std::filesystem::create_directories((scratch.path / name).parent_path());
        scratch.Put(name, PngFixture::Write(PngFixture::Rgba(width, height, pixels)));
        // The counter lives for the whole process, and each write is stamped that many seconds
        // ahead of now. Two writes of one name in quick succession get times about a second apart,
        // where the plain clock might give both the same one.
        static int writes = 0;
        std::filesystem::last_write_time(scratch.path / name, std::filesystem::file_time_type::clock::now() +
                                                                  std::chrono::seconds(++writes));
    }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/PanelTest")};
    UI::Canvas canvas {"PanelTest", 0, 0, String(), "UI/Layout"};
    ScratchFolder scratch {"paneltest", true}; // after the canvas, which resets the override
    UI::MemoryDrawContext surface {"PanelTest"};
    // The rectangle lists left, right, top, bottom with inclusive edges, so 0 to 999 matches the
    // 1000 by 1000 root.
    UI::Frame frame {&canvas, kNative, &surface, {}, {0, 999, 0, 999}};
    UI::Window* root = new UI::Window(&frame, nullptr, String("Root"));
    TestSupport::PopupHolderView view;
    UI::VeskController controller {&store, nullptr, nullptr, nullptr};
    std::vector<std::string> boxes;
    std::vector<int> icons;
    bool answer = true;
};

} // namespace PanelTest
