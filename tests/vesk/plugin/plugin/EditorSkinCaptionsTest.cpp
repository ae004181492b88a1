// Test labels: editor slow
// The words of the skin images as the editor's screenshot shows them: buttons that share a look
// but do different things read differently (selectors, pool tiles, popup buttons and titles), the
// drawer tabs name their drawers, the about box carries the product's logo and the modulation
// sources' drag handles are marked.
#include "EditorSceneFixture.h"
#include "NamedWindow.h"

#include "vesk/panels/PopupManager.h"
#include "vesk/widgets/VeskDrawerButton.h"

#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using EditorTest::NamedWindow;

// Within a few steps of a colour on each channel: the popup may be drawn a shade translucent.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFFu) - int(b >> shift & 0xFFu)) > 12)
            return false;
    return true;
}

// The screenshot's pixels under a window, row by row.
std::vector<uint32_t> Under(const UI::DIBits& shot, const UI::Window& window)
{
    const UI::Rect rect = window.GetFrameRect();
    std::vector<uint32_t> pixels;
    for (int y = rect.top; y < rect.top + rect.Height(); ++y)
        for (int x = rect.left; x < rect.left + rect.Width(); ++x)
            if (x >= 0 && y >= 0 && x < shot.Width() && y < shot.Height())
                pixels.push_back(shot.At(x, y) & 0xFFFFFFu);
    return pixels;
}

struct EditorSkinCaptions : EditorSceneFixture {};

TEST_F(EditorSkinCaptions, LookAlikeButtonsReadDifferently)
{
    BringInScene(std::nullopt);
    OpenEditor();
    const auto shot = Screenshot("editor-skin-captions.png");
    ASSERT_TRUE(shot);
    UI::Window& root = *Window()->GetRootView();
    // The first selector of each row is the one shown; the others share their plate and state.
    const std::vector<std::vector<std::string>> groups = {
        {"LFO Selector 1 Button", "LFO Selector 2 Button", "LFO Selector 3 Button", "LFO Selector 4 Button"},
        {"Env Selector 1 Button", "Env Selector 2 Button", "Env Selector 3 Button", "Env Selector 4 Button"},
        {"1 Full Picker Button", "2 Full Picker Button", "3 Full Picker Button", "4 Full Picker Button"},
    };
    for (const auto& group : groups)
        for (size_t a = 0; a < group.size(); ++a) {
            SCOPED_TRACE(group[a]);
            UI::Window* first = NamedWindow(root, group[a]);
            ASSERT_NE(first, nullptr);
            ASSERT_TRUE(first->IsVisible());
            const std::vector<uint32_t> seen = Under(*shot, *first);
            ASSERT_FALSE(seen.empty());
            for (size_t b = a + 1; b < group.size(); ++b) {
                UI::Window* second = NamedWindow(root, group[b]);
                ASSERT_NE(second, nullptr);
                EXPECT_EQ(first->Width(), second->Width());
                EXPECT_NE(seen, Under(*shot, *second)) << group[b];
            }
        }
}

TEST_F(EditorSkinCaptions, TheAboutBoxShowsTheLogo)
{
    BringInScene(std::nullopt);
    OpenEditor();
    Window()->GetRootView()->GetManager().ShowPopup(27);
    Tick();
    const auto shot = Screenshot("editor-about-box.png");
    ASSERT_TRUE(shot);
    UI::Window* about = NamedWindow(*Window()->GetRootView(), "About Popup");
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->IsVisible());
    UI::Window* logo = NamedWindow(*about, "Logo Full Bitmap");
    ASSERT_NE(logo, nullptr);
    // The mark in the accent colour and the name in the text colour.
    const std::vector<uint32_t> pixels = Under(*shot, *logo);
    ASSERT_EQ(pixels.size(), size_t(212 * 54));
    size_t accent = 0, text = 0;
    for (uint32_t pixel : pixels) {
        accent += Near(pixel, 0x53BCD2u);
        text += Near(pixel, 0xD8D8D8u);
    }
    EXPECT_GT(accent, 200u);
    EXPECT_GT(text, 100u);
}

// Popups whose buttons and titles are skin images: each reads differently from its neighbours.
TEST_F(EditorSkinCaptions, PopupsShowTheirWords)
{
    BringInScene(std::nullopt);
    OpenEditor();
    struct Case {
        int index;
        const char* popup;
        const char* shot;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {34,
         "Simple Tutorial Popup",
         "editor-tutorial.png",
         {"Content Button", "Videos Button", "Docs Button", "Skip Button", "Show at Start Checkbox"}},
        {13,
         "Sample Browser Dialog",
         "editor-sample-browser.png",
         {"Samples Tab", "OSC WAV Tab", "Folder Label", "Sample Label"}},
        {12, "Preset Popup", "editor-preset-browser.png", {"Category Label", "Patch Label"}},
    };
    UI::VeskView& view = *Window()->GetRootView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        view.GetManager().ShowPopup(c.index);
        Tick();
        const auto shot = Screenshot(c.shot);
        ASSERT_TRUE(shot);
        UI::Window* popup = view.GetManager().GetPopup(c.index);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->IsVisible());
        std::vector<std::vector<uint32_t>> seen;
        for (const std::string& name : c.words) {
            UI::Window* window = NamedWindow(*popup, name);
            ASSERT_NE(window, nullptr) << name;
            EXPECT_TRUE(window->IsVisibleUpTo(nullptr)) << name;
            seen.push_back(Under(*shot, *window));
            for (size_t i = 0; i + 1 < seen.size(); ++i)
                EXPECT_NE(seen[i], seen.back()) << name << " looks like " << c.words[i];
        }
        view.GetManager().ClosePopup(c.index);
    }
}

// The drawer tabs carry their names, open and closed: closed, the name is in the text colour.
TEST_F(EditorSkinCaptions, DrawerTabsNameTheirDrawers)
{
    BringInScene(std::nullopt);
    OpenEditor();
    UI::VeskView& view = *Window()->GetRootView();
    // The drawers close at once: the words are read where the tabs come to rest, and each step of
    // a slide redraws the pool's overview, which takes minutes in a sanitizer build.
    Window()->GetFrame()->GetAnimator().SetEnabled(false);
    const char* const drawers[] = {"Sample Drawer Button", "Master Drawer Button", "Mod Drawer Button",
                                   "Keyboard Drawer Button"};
    for (const char* name : drawers) {
        auto* button = dynamic_cast<UI::OnOffButton*>(NamedWindow(view, name));
        ASSERT_NE(button, nullptr) << name;
        if (button->IsOn())
            button->Clicked();
        Tick();
    }
    const auto shot = Screenshot("editor-drawers-closed.png");
    ASSERT_TRUE(shot);
    for (const char* name : drawers) {
        SCOPED_TRACE(name);
        UI::Window* button = NamedWindow(view, name);
        EXPECT_FALSE(dynamic_cast<UI::OnOffButton*>(button)->IsOn());
        if (!button->IsVisibleUpTo(nullptr))
            continue;
        const UI::Rect focus = button->GetFocusRect();
        size_t text = 0;
        for (int y = focus.top; y < focus.top + focus.Height(); ++y)
            for (int x = focus.left; x < focus.left + focus.Width(); ++x)
                if (x >= 0 && y >= 0 && x < shot->Width() && y < shot->Height())
                    text += Near(shot->At(x, y) & 0xFFFFFFu, 0xD8D8D8u);
        EXPECT_GT(text, 10u);
    }
}

// The LFO and envelope drag handles are invisible grips over their selectors' corners: the
// selector's picture marks the place with a grip, selected or not, as soon as the editor shows,
// and not only once a tool tip has told the user that something is there.
TEST_F(EditorSkinCaptions, DragHandlesShowTheirGripFromTheStart)
{
    BringInScene(std::nullopt);
    OpenEditor();
    UI::Window& root = *Window()->GetRootView();
    // The editor remembers its drawers: the modulation drawer is opened for this test.
    Window()->GetFrame()->GetAnimator().SetEnabled(false);
    auto* drawer = dynamic_cast<UI::OnOffButton*>(NamedWindow(root, "Mod Drawer Button"));
    ASSERT_NE(drawer, nullptr);
    if (!drawer->IsOn())
        drawer->Clicked();
    Tick();
    const auto shot = Screenshot("editor-drag-handles.png");
    ASSERT_TRUE(shot);
    // The envelope column shows its expanded twins while the view is wide enough for both editors.
    const struct {
        const char* handle;
        std::vector<const char*> selectors;
    } kinds[] = {{"Mod Drag LFO %1", {"LFO Selector %1 Button"}},
                 {"Mod Drag Envelope %1", {"Env Selector %1 Button", "Env Selector Expanded %1 Button"}}};
    for (const auto& kind : kinds)
        for (unsigned n = 1; n <= 5; ++n) {
            const std::string handleName = String(kind.handle).ArgUInt(n).CStr();
            SCOPED_TRACE(handleName);
            UI::Window* handle = NamedWindow(root, handleName);
            ASSERT_NE(handle, nullptr);
            ASSERT_TRUE(handle->IsVisibleUpTo(nullptr));
            UI::Window* selector = nullptr;
            for (const char* name : kind.selectors) {
                UI::Window* candidate = NamedWindow(root, String(name).ArgUInt(n - 1).CStr());
                ASSERT_NE(candidate, nullptr) << name;
                if (candidate->IsVisibleUpTo(nullptr))
                    selector = candidate;
            }
            ASSERT_NE(selector, nullptr) << "no selector shown";
            // Where the handle lies on the selector's plate, clear of the plate's outline.
            const UI::Rect h = handle->GetFrameRect(), s = selector->GetFrameRect();
            const uint32_t fill = shot->At(s.left + 3, s.top + 3) & 0xFFFFFFu;
            size_t marked = 0, seen = 0;
            for (int y = std::max(h.top, s.top + 2); y <= std::min(h.bottom, s.bottom - 2); ++y)
                for (int x = std::max(h.left, s.left + 2); x <= std::min(h.right, s.right - 2); ++x) {
                    ++seen;
                    marked += !Near(shot->At(x, y) & 0xFFFFFFu, fill);
                }
            ASSERT_GT(seen, 30u) << "the handle lies off its selector";
            EXPECT_GE(marked, 12u);
        }
}

} // namespace
