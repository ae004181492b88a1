#pragma once

// The editor opened through the entry point, and the host's way of handing it mouse and key
// events (opcodes 30 and 29), so that an event takes the frame's whole route to the widgets.
#include "PluginHostFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/VeskView.h"

#include "kvbase/util/io/ConfigFile.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

class EditorInputFixture : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Create(), kPluginOk);
        KvEditorRecord record {};
        record.frameWidth = 1080;
        record.frameHeight = 630;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        ASSERT_NE(Window(), nullptr);
        ASSERT_NE(Window()->GetRootView(), nullptr);
    }
    void TearDown() override
    {
        KvEditorRecord record {};
        record.subOperation = 1;
        Call(28, 1, slot, &record);
        Destroy();
    }

    UI::MainWindow* Window() { return dynamic_cast<UI::MainWindow*>(EditorOf(Instance())); }
    UI::VeskView& Root() { return *Window()->GetRootView(); }
    UI::VeskController& Controller()
    {
        auto& set = dynamic_cast<DSP::DSPSet&>(*Instance().GetTransform()->GetDSPSet());
        return *dynamic_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents()).GetRootController();
    }

    // One UI tick of the editor: its timers, the parameter poll and the idle step.
    void Tick()
    {
        windows->Sleep(50);
        windows->PumpPending();
    }

    // Mouse event kinds of the frame: 0 left down, 1 left up, 6 move.
    bool Mouse(uint32_t type, UI::Point at, uint32_t modifiers)
    {
        KvMouseRecord record {at.x, at.y, 0, type, modifiers, 0, 0};
        EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
        return record.handled != 0;
    }
    // The centre of a window in frame coordinates.
    static UI::Point Centre(const UI::Window& window)
    {
        const UI::Point at = window.GetAbsolutePosition();
        return {at.x + window.Width() / 2, at.y + window.Height() / 2};
    }
    void Click(const UI::Window& window)
    {
        const UI::Point at = Centre(window);
        Mouse(6, at, 0);
        Mouse(0, at, 1);
        Mouse(1, at, 0);
        Tick();
    }
    // Key down then up, as a host forwards them; the answer is the key down's.
    bool Key(uint32_t key, uint32_t modifiers)
    {
        KvKeyRecord down {0, key, 0, modifiers, 0, 0};
        EXPECT_EQ(Call(29, 1, slot, &down), kPluginOk);
        KvKeyRecord up {1, key, 0, modifiers, 0, 0};
        EXPECT_EQ(Call(29, 1, slot, &up), kPluginOk);
        Tick();
        return down.handled != 0;
    }

    HeadlessWindows windows;
};
