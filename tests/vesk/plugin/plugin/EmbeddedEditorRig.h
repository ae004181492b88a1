#pragma once

// The plug-in's editor opened through the entry point in a window of a second X client, the
// host's, over a home holding an empty content library; XTest drives it as a user does. A case
// opens the editor itself, after the home holds what it needs (FillHome). It brings Xlib, which
// defines None and RootWindow: include it after the product's headers.

#include "ContentLibraryHome.h"
#include "PluginHostFixture.h"

#include "vesk/plugin/MainWindow.h"
#include "vesk/views/VeskView.h"

#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/core/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

class EmbeddedEditorRig : public X11Rig, public PluginHostFixture {
public:
    static constexpr int kEditorWidth = 1080, kEditorHeight = 630;

protected:
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        home.emplace();
        ASSERT_NO_FATAL_FAILURE(FillHome());
        ASSERT_EQ(Create(), kPluginOk);
        hostWindow = MakePeerWindow(kEditorWidth + 20, kEditorHeight + 20);
    }
    void TearDown() override
    {
        CloseEditor();
        Destroy();
        X11Rig::TearDown();
        home.reset();
    }
    // What a case puts into the home before the instance is made.
    virtual void FillHome() {}

    UI::MainWindow* Window() { return dynamic_cast<UI::MainWindow*>(EditorOf(Instance())); }
    UI::VeskView& Root() { return *Window()->GetRootView(); }
    UI::VeskController& Controller() { return *Root().GetController(); }

    // The host's window takes the editor, which is mapped.
    void OpenEditor()
    {
        KvEditorRecord record {};
        record.parent = hostWindow;
        record.frameWidth = kEditorWidth;
        record.frameHeight = kEditorHeight;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        ASSERT_NE(Window(), nullptr);
        ours = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                             Window()->GetHostWindow()->GetNativeWindow());
        ASSERT_TRUE(PumpUntilViewable(ours));
    }
    void CloseEditor()
    {
        if (slot == nullptr || Window() == nullptr)
            return;
        KvEditorRecord record {};
        record.subOperation = 1;
        Call(28, 1, slot, &record);
    }
    // A point of a window of ours (the editor's, unless named) on the screen.
    std::pair<int, int> OnScreen(int x, int y, unsigned long window = 0)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(peer, window != 0 ? window : ours, DefaultRootWindow(peer), x, y, &rootX, &rootY, &child);
        return {rootX, rootY};
    }

    std::optional<ContentLibraryHome> home;
    ::Window hostWindow = 0;
    unsigned long ours = 0; // the editor's X window, once open
};
