#pragma once

// The whole built editor, opened through the entry point with a fresh instance and settings of
// its own, and driven as a user drives it (clicks and keys) into one of the states the host's
// gallery photographs.

#include "EditorStates.h"
#include "WidgetWalk.h"
#include "vesk/plugin/plugin/EditorSceneFixture.h"

#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

// The shown window deepest under a frame point, the topmost sibling first.
inline const UI::Window* HitAt(const UI::Window& window, UI::Point at)
{
    const auto& children = window.GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const UI::Window* c = *child;
        if (c == nullptr || !c->IsVisible() || c->Width() <= 0 || c->Height() <= 0)
            continue;
        const UI::Point origin = c->GetAbsolutePosition();
        if (at.x >= origin.x && at.x < origin.x + c->Width() && at.y >= origin.y && at.y < origin.y + c->Height())
            return HitAt(*c, at);
    }
    return &window;
}

class EditorStateDriver : public EditorSceneFixture {
protected:
    void TearDown() override
    {
        EditorSceneFixture::TearDown();
        RemoveHive();
    }

    // Each state starts from a fresh instance and editor with settings of its own: the editor
    // remembers drawers and pools in them.
    void Fresh(const PluginHost::EditorState& state)
    {
        if (slot != nullptr && Window() != nullptr)
            Editor(1);
        Destroy();
        RemoveHive();
        opened_.clear();
        hive_ = TestHive::Path() + "." + state.name;
        ::setenv("VESK_REGISTRY", hive_.c_str(), 1);
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\Vesk2")).SetBool(String("SimpleTutorialShowAtStart"), false);
        ASSERT_EQ(Create(), kPluginOk);
    }
    void RemoveHive()
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (!hive_.empty())
                std::filesystem::remove(hive_ + suffix, ignored);
    }

    UI::Window& Root() { return *Window()->GetFrame()->GetRootWindow(); }

    void Act(const PluginHost::EditorAction& action)
    {
        if (action.kind == PluginHost::EditorAction::kKey) {
            KvKeyRecord down {0, action.key, 0, action.modifiers, 0, 0};
            EXPECT_EQ(Call(29, 1, slot, &down), kPluginOk);
            KvKeyRecord up {1, action.key, 0, action.modifiers, 0, 0};
            EXPECT_EQ(Call(29, 1, slot, &up), kPluginOk);
        } else if (action.kind == PluginHost::EditorAction::kClick) {
            const UI::Window* hit = HitAt(Root(), {action.x, action.y});
            const std::string path = EditorWalk::PathOf(*hit, &Root());
            EXPECT_EQ(path.rfind(action.target, 0), 0u)
                << "the click at " << action.x << "," << action.y << " lands on " << path << ", not " << action.target;
            const UI::Point at = hit->GetAbsolutePosition();
            const UI::Rect opener {at.x, at.x + hit->Width() - 1, at.y, at.y + hit->Height() - 1};
            const std::vector<const UI::Window*> before = EditorWalk::ShownPopups(Root());
            for (uint32_t type : {6u, 0u, 1u}) {
                KvMouseRecord record {action.x, action.y, 0, type, type == 0 ? 1u : 0u, 0, 0};
                EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
            }
            Settle();
            for (const UI::Window* popup : EditorWalk::ShownPopups(Root()))
                if (std::find(before.begin(), before.end(), popup) == before.end())
                    opened_.push_back({popup, opener, path});
            return;
        }
        Settle();
    }

    // Drawers slide: the next action goes where the widgets came to rest.
    void Settle()
    {
        UI::Frame& frame = *Window()->GetFrame();
        Tick();
        // A drawer's slide takes many ticks in a sanitizer build: the bound is generous.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (frame.GetAnimator().Count() != 0 && std::chrono::steady_clock::now() < deadline)
            Tick();
        EXPECT_EQ(frame.GetAnimator().Count(), 0u) << "the editor keeps animating";
        Tick();
        if (std::getenv("VESK_WALK_TRACE") != nullptr)
            Trace(Root(), 0);
    }

    // Every shown window with its box, for finding where a user clicks next.
    void Trace(const UI::Window& window, int depth)
    {
        const UI::Point at = window.GetAbsolutePosition();
        std::cout << std::string(size_t(depth) * 2, ' ') << EditorWalk::PathOf(window, &Root()) << "  " << at.x << ","
                  << at.y << " " << window.Width() << "x" << window.Height() << "\n";
        for (const UI::Window* child : window.GetChildren())
            if (child != nullptr && child->IsVisible())
                Trace(*child, depth + 1);
    }

    // A fresh editor driven into the state as a user drives it; false when it did not open.
    bool Reach(const PluginHost::EditorState& state)
    {
        Fresh(state);
        if (state.sample)
            BringInScene(PluginHost::Selection {0.0, 2.5, 80.0, 4000.0});
        if (state.sample) {
            OpenEditor();
        } else {
            EXPECT_EQ(Editor(0), kPluginOk);
        }
        if (Window() == nullptr)
            return false;
        // Widgets are read where they come to rest: slides jump to their ends, which a slide
        // reaches only after minutes of repaints in a sanitizer build.
        Window()->GetFrame()->GetAnimator().SetEnabled(false);
        for (const PluginHost::EditorAction& action : state.actions)
            Act(action);
        if (state.actions.empty() && std::getenv("VESK_WALK_TRACE") != nullptr)
            Trace(Root(), 0);
        return true;
    }

    // The popups the clicks opened, each with the control clicked.
    const std::vector<EditorWalk::OpenedPopup>& Opened() const { return opened_; }

    std::string hive_;
    std::vector<EditorWalk::OpenedPopup> opened_;
};
