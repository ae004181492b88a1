// Test labels: editor slow
// The whole built editor, opened through the entry point and driven as a user drives it into each
// state the host's gallery photographs, walked for cut texts, placeholders, blank buttons, widgets
// drawn over or outside others and missing skins. What is not mended yet is listed in
// known-open-faults.tsv: a fault missing there fails the state's test, and once every state has
// run, the rows no state shows any more are named for removal. Each state prints its faults, and
// the last to finish the whole list: the designer's to-do list.
#include "DeclaredOutside.h"
#include "DeclaredOverlays.h"
#include "WidgetWalk.h"

#include "EditorStates.h"
#include "vesk/plugin/plugin/EditorSceneFixture.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PngWriter.h"
#include "ui/core/ScreenCapture.h"
#include "ui/core/WindowAnimator.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace PluginHost {
// Test messages name a state by its name.
void PrintTo(const EditorState& state, std::ostream* out)
{
    *out << state.name;
}
} // namespace PluginHost

namespace {

std::set<std::string> ReadKnownOpenFaults()
{
    std::set<std::string> known;
    std::ifstream in(VESK_KNOWN_OPEN_FAULTS);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            known.insert(line);
    return known;
}

// Each state is a test of its own (they run side by side); each writes the faults it found to a
// file of its own, and the one that finds every state's file written by this build of the test
// prints the whole list and names the table's rows that no state shows any more.
std::filesystem::path FoundFolder()
{
    const char* scratch = std::getenv("VESK_TEST_TMP");
    return std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / "editor-walk";
}

std::vector<std::string> StateNames()
{
    std::vector<std::string> names {"layouts"};
    for (const PluginHost::EditorState& state : PluginHost::EditorStates())
        names.emplace_back(state.name);
    return names;
}

void Summarise()
{
    std::error_code error;
    const auto built = std::filesystem::last_write_time("/proc/self/exe", error);
    // key -> (its line, the states showing it)
    std::map<std::string, std::pair<std::string, std::string>> found;
    for (const std::string& state : StateNames()) {
        const std::filesystem::path file = FoundFolder() / (state + ".faults");
        if (!std::filesystem::exists(file) || (!error && std::filesystem::last_write_time(file) < built))
            return;
        std::ifstream in(file);
        for (std::string key, line; std::getline(in, key) && std::getline(in, line);) {
            auto& entry = found[key];
            entry.first = line;
            entry.second += (entry.second.empty() ? "" : ",") + state;
        }
    }
    std::map<std::string, std::vector<std::string>> byKind;
    for (const auto& [key, entry] : found)
        byKind[key.substr(0, key.find('\t'))].push_back(entry.first + "  [" + entry.second + "]");
    std::cout << "Editor walk, every state: " << found.size() << " open faults\n";
    for (const auto& [kind, lines] : byKind) {
        std::cout << kind << " (" << lines.size() << "):\n";
        for (const std::string& line : lines)
            std::cout << "  " << line << "\n";
    }
    for (const std::string& row : ReadKnownOpenFaults())
        if (found.count(row) == 0)
            std::cout << "now passing, remove from the table: " << row << "\n";
}

// Prints the state's faults and fails on those the table does not hold.
void CompareWithKnown(const std::string& state, const std::vector<EditorWalk::Failure>& failures)
{
    static const std::set<std::string> open = ReadKnownOpenFaults();
    std::filesystem::create_directories(FoundFolder());
    std::ofstream file(FoundFolder() / (state + ".faults"));
    std::ostringstream fresh;
    std::cout << "[" << state << "] " << failures.size() << " open faults:\n";
    for (const EditorWalk::Failure& failure : failures) {
        std::cout << "  " << failure.Line() << "\n";
        file << failure.Key() << "\n" << failure.Line() << "\n";
        if (open.count(failure.Key()) == 0)
            fresh << "  " << failure.Key() << "\n";
    }
    file.close();
    EXPECT_TRUE(fresh.str().empty()) << "newly broken in " << state
                                     << " (mend them, or list them in known-open-faults.tsv):\n"
                                     << fresh.str();
    Summarise();
}

// The shown window deepest under a frame point, the topmost sibling first.
const UI::Window* HitAt(const UI::Window& window, UI::Point at)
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

class EditorWalkTest : public EditorSceneFixture, public ::testing::WithParamInterface<PluginHost::EditorState> {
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
            for (uint32_t type : {6u, 0u, 1u}) {
                KvMouseRecord record {action.x, action.y, 0, type, type == 0 ? 1u : 0u, 0, 0};
                EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
            }
        }
        // Drawers slide: the next click goes where the widgets came to rest.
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

    // A floating window's picture alone, drawn as the editor draws its screenshot, kept beside the
    // editor's pictures when VESK_KEEP_SCREENSHOTS names a folder (the editor's own shows it only
    // where it lies over the editor).
    static void Photograph(UI::Frame& frame, std::string name)
    {
        const char* keep = std::getenv("VESK_KEEP_SCREENSHOTS");
        if (keep == nullptr)
            return;
        std::replace(name.begin(), name.end(), ' ', '-');
        UI::DrawContext* shown = frame.GetDrawContext();
        UI::MemoryDrawContext context(String("Floating"));
        const bool wasEnabled = frame.IsPaintEnabled();
        frame.SetNativeWindow(frame.GetNativeWindow(), &context);
        frame.SetPaintEnabled(true);
        frame.Paint();
        frame.SetPaintEnabled(wasEnabled);
        frame.SetNativeWindow(frame.GetNativeWindow(), shown);
        const std::shared_ptr<UI::DIBits> image = context.GrabBitmap();
        ASSERT_TRUE(image && image->Pixels() != nullptr) << name;
        EXPECT_EQ(UI::PNG::WritePixels(*image, String((std::filesystem::path(keep) / name).c_str()), false),
                  UI::PNG::kWritten)
            << name;
    }

    // The editor in the state, walked: the main frame and every floating window shown.
    std::vector<EditorWalk::Failure> Walk(const PluginHost::EditorState& state, const EditorWalk::WalkSetup& setup)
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
            return {};
        // The walk reads where widgets come to rest: slides jump to their ends, which a slide
        // reaches only after minutes of repaints in a sanitizer build.
        Window()->GetFrame()->GetAnimator().SetEnabled(false);
        for (const PluginHost::EditorAction& action : state.actions)
            Act(action);
        // The screenshot settles the editor (its displays and animations) before the walk.
        EXPECT_NE(Screenshot(std::string(state.name) + ".png"), nullptr);
        std::vector<EditorWalk::Failure> failures = EditorWalk::WalkTree(Root(), setup);
        UI::VeskView& view = *Window()->GetRootView();
        for (UI::Native::HostWindow* host : {view.GetFloatingMixerHost(), view.GetFloatingModViewHost(),
                                             view.GetFloatingPresetHost(), view.GetFloatingMacroHost()}) {
            if (host == nullptr || !host->IsVisible() || host->GetFrame() == nullptr)
                continue;
            Photograph(*host->GetFrame(), std::string(state.name) + "-window-" +
                                              host->GetFrame()->GetRootWindow()->GetName().CStr() + ".png");
            for (EditorWalk::Failure& failure : EditorWalk::WalkTree(*host->GetFrame()->GetRootWindow(), setup)) {
                failure.path = "floating:" + failure.path;
                failures.push_back(std::move(failure));
            }
        }
        return failures;
    }

    std::string hive_;
};

TEST_P(EditorWalkTest, EveryShownWidgetReadsFinished)
{
    EditorWalk::SkinManifest manifest;
    ASSERT_TRUE(manifest.Read(VESK_SKIN_MANIFEST));
    EditorWalk::WalkSetup setup;
    setup.manifest = &manifest;
    setup.overlays = EditorWalk::DeclaredOverlays();
    setup.outside = EditorWalk::DeclaredOutsideChildren();
    setup.frames = EditorWalk::DeclaredFrames();
    CompareWithKnown(GetParam().name, Walk(GetParam(), setup));
}

INSTANTIATE_TEST_SUITE_P(States, EditorWalkTest, ::testing::ValuesIn(PluginHost::EditorStates()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(EditorLayouts, EveryNamedSkinImageIsPacked)
{
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    CompareWithKnown("layouts", EditorWalk::CheckLayoutSkins(VESK_LAYOUT_DIR));
}

} // namespace
