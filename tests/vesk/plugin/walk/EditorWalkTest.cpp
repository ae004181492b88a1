// Test labels: editor slow
// The whole built editor, opened through the entry point and driven as a user drives it into each
// state the host's gallery photographs, walked for cut texts, placeholders, blank buttons, widgets
// drawn over or outside others, popups opened away from the control clicked or drawn see-through,
// and missing skins. What is not mended yet is listed in
// known-open-faults.tsv: a fault missing there fails the state's test, and once every state has
// run, the rows no state shows any more are named for removal. Each state prints its faults, and
// the last to finish the whole list: the designer's to-do list.
#include "DeclaredOutside.h"
#include "DeclaredOverlays.h"
#include "DeclaredPopups.h"
#include "DeclaredTextOverlaps.h"
#include "EditorStateDriver.h"
#include "WidgetWalk.h"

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

class EditorWalkTest : public EditorStateDriver, public ::testing::WithParamInterface<PluginHost::EditorState> {
protected:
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
    std::vector<EditorWalk::Failure> Walk(const PluginHost::EditorState& state, EditorWalk::WalkSetup setup)
    {
        if (!Reach(state))
            return {};
        setup.opened = Opened();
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
    setup.textOverlaps = EditorWalk::DeclaredTextOverlaps();
    setup.covers = EditorWalk::DeclaredCovers();
    setup.places = EditorWalk::DeclaredPlaces();
    setup.seeThrough = EditorWalk::DeclaredSeeThrough();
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
