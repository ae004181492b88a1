// Test labels: editor slow
// The standalone program run in this process on headless windows, its windows walked as the editor
// walk walks the plug-in's editor: the main window around the editor, the editor inside it, and
// the audio hardware page's dialog. Each shown widget reads finished: no text cut or holding a
// placeholder, no plain plate for a button, no sibling drawn over another unless declared, none
// outside its parent.
#include "StartupRun.h"

#include "DeclaredOutside.h"
#include "DeclaredOverlays.h"
#include "WidgetWalk.h"

#include "standalone/app/VeskEditorView.h"
#include "ui/core/Frame.h"
#include "ui/platform/DialogShell.h"
#include "vesk/views/VeskView.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The program opens its audio device as it starts: never the user's, a sink that takes everything.
const bool kAlsaConfigured = [] {
    const char* root = std::getenv("VESK_TEST_TMP");
    const std::filesystem::path path = std::filesystem::path(root != nullptr ? root : "/tmp") /
                                       ("standalone-walk-" + std::to_string(::getpid()) + "-asoundrc");
    std::ofstream(path) << "pcm.!default { type null }\n";
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    return true;
}();

EditorWalk::WalkSetup WalkSetupFor(const EditorWalk::SkinManifest& manifest)
{
    EditorWalk::WalkSetup setup;
    setup.manifest = &manifest;
    setup.overlays = EditorWalk::DeclaredOverlays();
    setup.outside = EditorWalk::DeclaredOutsideChildren();
    setup.frames = EditorWalk::DeclaredFrames();
    return setup;
}

// The walk of a window's tree, each failure's path under the given prefix.
void Walk(const UI::Window& root, const EditorWalk::WalkSetup& setup, const std::string& prefix,
          std::vector<EditorWalk::Failure>& into, const UI::Window* skip = nullptr)
{
    const std::string skipped = skip != nullptr ? EditorWalk::PathOf(*skip, &root) : std::string();
    for (EditorWalk::Failure& failure : EditorWalk::WalkTree(root, setup)) {
        // The editor's own tree is walked from its root view, where its declarations are named.
        if (!skipped.empty() && failure.path.rfind(skipped + "/", 0) == 0)
            continue;
        failure.path = prefix + failure.path;
        into.push_back(std::move(failure));
    }
}

TEST_F(StartupRun, TheMainWindowTheEditorInItAndTheAudioPageReadFinished)
{
    ASSERT_TRUE(kAlsaConfigured);
    EditorWalk::SkinManifest manifest;
    ASSERT_TRUE(manifest.Read(VESK_SKIN_MANIFEST));
    const EditorWalk::WalkSetup setup = WalkSetupFor(manifest);
    std::vector<EditorWalk::Failure> failures;
    bool walked = false, pageWalked = false;
    options.started = [&](UI::MainAppWindow& window) {
        window.Tick.connect([&] {
            if (walked)
                return;
            walked = true;
            auto* editor = dynamic_cast<UI::VeskEditorView*>(window.GetEditorView());
            ASSERT_NE(editor, nullptr);
            UI::VeskView* view = editor->GetRootView();
            ASSERT_NE(view, nullptr);
            const UI::Window& main = *window.GetHostWindow()->GetFrame()->GetRootWindow();
            Walk(main, setup, "main:", failures, view);
            Walk(*view, setup, "", failures);
            window.GetAudioSetupShell()->onShown = [&](UI::Native::Dialog::Shell& dialog) {
                pageWalked = true;
                Walk(*dialog.GetFrame()->GetRootWindow(), setup, "audio page:", failures);
                dialog.Accept();
            };
            view->RequestAudioHardwareSetup();
            ChooseExit(window);
        });
    };
    ASSERT_EQ(Standalone::RunApplication(options), 0);
    EXPECT_TRUE(walked);
    EXPECT_TRUE(pageWalked) << "the audio hardware page never showed";
    std::string lines;
    for (const EditorWalk::Failure& failure : failures)
        lines += "  " + failure.Line() + "\n";
    std::cout << "Program walk: " << failures.size() << " open faults\n" << lines;
    EXPECT_TRUE(failures.empty()) << lines;
}

} // namespace
