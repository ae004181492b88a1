// Test labels: editor
// The editor through the entry point, as a host opens, sizes, photographs and closes it: on a
// headless window system with a manual clock, pumped by this thread.
#include "PluginHostFixture.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/plugin/controllers/EditorLookups.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/VeskView.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/FloatParam.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/controls/PngDecoder.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Drives the plugin as a host does, through numbered calls carrying filled-in records, and checks
// what the host, the window, the canvas and the settings hold afterwards. Each test gets its own
// plugin instance and scratch folder; the helpers pack the records and look the live objects up
// anew at each use. An editor has to be opened with sub-operation 0 before its window can be asked
// for, and a window pointer must not be kept past a close or a rebuild. Rebuilds, timers and
// posted messages take effect only while the test pumps the window system, so such checks come
// after a pumping loop.
class EditorEntryPointTest : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Create(), kPluginOk);
        // The process id keeps test programs running at the same time out of each other's files:
        // process 4711 without VESK_TEST_TMP uses /tmp/editor-4711. Tests of one process use the
        // same name in turn, which works because TearDown removes the folder.
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                 ("editor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Several tests return with their editor still open, so the instance may be destroyed here
        // while it has one. The folder goes only after it.
        Destroy();
        std::filesystem::remove_all(folder);
    }

    // Sends one editor call with a frame of 1080 x 630. The record is built here from zero and
    // copied out whole even when the call fails, so nothing the caller had put in out reaches the
    // plugin. A test that has to send a host size or an attached window fills a record of its own
    // and uses Call directly.
    int32_t Editor(uint32_t subOperation, KvEditorRecord* out = nullptr)
    {
        KvEditorRecord record {};
        record.subOperation = subOperation;
        record.frameWidth = 1080;
        record.frameHeight = 630;
        const int32_t status = Call(28, 1, slot, &record);
        if (out != nullptr)
            *out = record;
        return status;
    }
    int32_t HostMessage(uint32_t code, const void* path, uint64_t length)
    {
        // The path travels as an address and a byte count. Callers pass size(), which does not
        // count a terminator, and the tests of refused paths rely on being able to send a null
        // address or a wrong length.
        KvHostMessageRecord record {code, 0, reinterpret_cast<uintptr_t>(path), length};
        return Call(38, 1, slot, &record);
    }
    // Null when no editor is open, which the tests use as the sign that it has closed.
    UI::MainWindow* Window() { return dynamic_cast<UI::MainWindow*>(EditorOf(Instance())); }
    // Also used after a close, to see which names are gone: the canvas does not go away with the
    // window.
    UI::Canvas& Canvas() { return *CanvasOf(Instance()); }
    // Reached through the set the instance holds now. A format change puts another set in its
    // place, so the reference must not be kept across one. The casts to references throw
    // std::bad_cast if the set or its contents are of another type.
    UI::VeskController& Controller()
    {
        auto& set = dynamic_cast<DSP::DSPSet&>(*Instance().GetTransform()->GetDSPSet());
        return *dynamic_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents()).GetRootController();
    }

    // As a member it is constructed before SetUp creates the instance and destroyed after TearDown
    // has destroyed it, so the window system is there for the instance's whole life.
    HeadlessWindows windows;
    std::filesystem::path folder;
};

// Width and height from a PNG's header; (0, 0) when the file is none.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& path)
{
    // The 24 bytes are the 8 of the signature, the first chunk's length and type at 8 and 12, and
    // its width and height at 16 and 20. A missing file or one shorter than that fails the read
    // and gives (0, 0) as well.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N')
        return {0, 0};
    // PNG stores its numbers with the highest byte first: 00 00 04 38 gives 4 * 256 + 56 = 1080.
    const auto word = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    return {word(16), word(20)};
}

TEST_F(EditorEntryPointTest, OpenedOnceUntilClosedAndAnsweredWithoutOne)
{
    // Without an editor: closing, asking and forwarding do nothing and succeed.
    KvEditorRecord record {};
    // Editor starts each call from a zeroed record, so the canClose of 1 below must have been
    // written by the plugin.
    EXPECT_EQ(Editor(1), kPluginOk);
    EXPECT_EQ(Editor(5, &record), kPluginOk);
    EXPECT_EQ(record.canClose, 1u);
    EXPECT_EQ(Editor(6, &record), kPluginOk);
    EXPECT_EQ(record.nativeWindow, 0u);
    EXPECT_EQ(Editor(7, &record), kPluginOk);
    EXPECT_EQ(record.handled, 0u);
    EXPECT_EQ(Editor(8), kPluginOk);
    EXPECT_EQ(Editor(9), kPluginOk);

    ASSERT_EQ(Editor(0), kPluginOk);
    ASSERT_NE(Window(), nullptr);
    // Kept to show that the refused second opening neither replaces nor closes the window that is
    // there.
    UI::MainWindow* first = Window();
    EXPECT_EQ(Editor(0), kPluginNoEditor) << "a second editor while one is open";
    EXPECT_EQ(Window(), first);
    EXPECT_EQ(Editor(6, &record), kPluginOk);
    EXPECT_NE(record.nativeWindow, 0u);
    EXPECT_TRUE(Instance().IsEditorOpen());
    ASSERT_NE(Window()->GetRootView(), nullptr);
    EXPECT_EQ(Window()->GetFrame()->GetRootWindow(), Window()->GetRootView());
    EXPECT_EQ(Window()->GetRootView()->Width(), 1080);
    EXPECT_EQ(Window()->GetRootView()->Height(), 630);

    EXPECT_EQ(Editor(1), kPluginOk);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(Instance().IsEditorOpen());
    EXPECT_EQ(Editor(0), kPluginOk) << "open again once closed";
}

TEST_F(EditorEntryPointTest, TheSixNamesLiveAsLongAsEachWindow)
{
    // "dsp" among them: the key paths' root comes and goes with the others.
    const auto& names = UI::kPublishedNames;
    // The second round shows that a close leaves nothing behind that would keep the next window
    // from publishing the same names.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Editor(0), kPluginOk) << round;
        for (const char* name : names)
            EXPECT_TRUE(Canvas().ValueForKey(String(name)).has_value()) << name << " round " << round;
        // The set as widgets look it up: through its key-value coding interface.
        const std::any set = Canvas().ValueForKey(String("DSPSet"));
        // any_cast matches the stored type exactly: a set published under any other pointer type,
        // even one of its own bases, would give null here. The dynamic_cast then crosses from the
        // interface to the set's base class, so that both sides compare as the same type.
        auto* const* coding = std::any_cast<Controller::KeyValueCoding*>(&set);
        ASSERT_NE(coding, nullptr);
        EXPECT_EQ(dynamic_cast<DSP::DSPSetBase*>(*coding), Instance().GetTransform()->GetDSPSet());
        ASSERT_EQ(Editor(1), kPluginOk);
        for (const char* name : names)
            EXPECT_FALSE(Canvas().ValueForKey(String(name)).has_value()) << name << " after closing";
    }
}

TEST_F(EditorEntryPointTest, TheEditorsLookupsFindWhatTheWindowPublished)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    EditorLookups::ExpectAllFound(Canvas(), dynamic_cast<DSP::DSPSet&>(*Instance().GetTransform()->GetDSPSet()));
    ASSERT_EQ(Editor(1), kPluginOk);
}

TEST_F(EditorEntryPointTest, EighteenFontsOfOneFace)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    // The index has to be checked with each description, since some descriptions occur twice: 0
    // and 12, 2 and 11, and 5 and 14 are alike. Others differ only in the underline, such as 2 and
    // 3.
    const struct {
        unsigned index;
        float size;
        bool bold, underline;
    } fonts[] = {{0, 10, true, false},     {1, 11, false, false}, {2, 9, true, false},   {3, 9, true, true},
                 {4, 8, true, false},      {5, 12, true, false},  {6, 12, true, true},   {7, 16, true, false},
                 {8, 12, false, false},    {9, 12, false, true},  {10, 9, false, false}, {11, 9, true, false},
                 {12, 10, true, false},    {13, 11, true, false}, {14, 12, true, false}, {15, 9.8f, true, false},
                 {16, 9.8f, false, false}, {17, 11, false, true}};
    for (const auto& f : fonts) {
        const std::shared_ptr<UI::Font> font = Canvas().GetFont(f.index, true);
        ASSERT_NE(font, nullptr) << f.index;
        const UI::FontDescription& d = font->GetDescription();
        EXPECT_EQ(d.faceName, String("Tahoma")) << f.index;
        EXPECT_FLOAT_EQ(d.size, f.size) << f.index;
        EXPECT_EQ(d.bold, f.bold) << f.index;
        EXPECT_EQ(d.underline, f.underline) << f.index;
        EXPECT_FALSE(d.italic) << f.index;
    }
    // With the loop above this fixes the range: 0 to 17 exist and 18 is the first that does not.
    EXPECT_EQ(Canvas().GetFont(18u, true), nullptr);
}

// The bridge's queries reach the root view's handler only: it reports the global strip's preset
// strip, and leaves "GetPluginInfo", which the window base would answer, unanswered. Keys pressed
// in the browser's, modulation view's and macro view's floating windows reach the editor window's
// keyboard handling first, then the host's window; the mixer's window keeps its own.
TEST_F(EditorEntryPointTest, QueriesAndKeysOfTheEditorsWindowsReachTheEditor)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    UI::Window* strip = Window()->GetRootView()->GetPanels().global;
    ASSERT_NE(strip, nullptr);
    // Each query gets a response of its own, so that the emptiness checked after the first says
    // nothing about the second.
    AutomationTesting::Response info;
    EXPECT_FALSE(Window()->HandleAutomationCommand(String("GetPluginInfo"), strip, info));
    EXPECT_TRUE(info.values.empty());
    AutomationTesting::Response children;
    EXPECT_TRUE(Window()->HandleAutomationCommand(String("GetInfo"), strip, children));
    EXPECT_FALSE(children.values.empty());

    UI::VeskView& root = *Window()->GetRootView();
    // Held as the handler type because the hooks are compared with it: the window converted to
    // that base need not have the same address as the window itself.
    UI::KeyboardMessageHandler* editorKeys = Window();
    for (UI::Native::HostWindow* floating :
         {root.GetFloatingPresetHost(), root.GetFloatingModViewHost(), root.GetFloatingMacroHost()}) {
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(floating->GetFirstKeyHook(), editorKeys);
        EXPECT_EQ(floating->GetSecondKeyHook(), editorKeys);
        EXPECT_EQ(floating->GetKeyForwardWindow(), Window()->GetHostWindow()->GetParentNativeWindow());
        EXPECT_FALSE(floating->PostsForwardedKeys());
    }
    EXPECT_EQ(root.GetFloatingMixerHost()->GetFirstKeyHook(), nullptr);
}

TEST_F(EditorEntryPointTest, TheGripAsksTheHostForTheGrownSizeAndKeepsWhatItAsked)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    // A host that cannot resize is not asked, and nothing is stored.
    Window()->GetRootView()->ResizeRequested(UI::Point {20, 10});
    EXPECT_EQ(resized[0], 0);
    EXPECT_FALSE(Controller().GetEditorSize().valid);

    // The fixture's host now accepts a resize. The first request adds the grip's movement to the
    // editor's size: 1080 + 20 by 630 + 10.
    canResize = true;
    Window()->GetRootView()->ResizeRequested(UI::Point {20, 10});
    EXPECT_EQ(resized[0], 1100);
    EXPECT_EQ(resized[1], 640);
    EXPECT_EQ(Controller().GetEditorSize().width, 1100);
    EXPECT_EQ(Controller().GetEditorSize().height, 640);
    // Shrinking: the host is asked for the smallest size, the size asked for is kept.
    Window()->GetRootView()->ResizeRequested(UI::Point {-100, -100});
    // The movement asks for 1080 - 100 = 980 by 630 - 100 = 530. Both are under the smallest size,
    // so the host hears 1080 x 630 while the controller keeps 980. The 980 also shows that the
    // movement counts from 1080 and not from the 1100 asked for before, which would have given
    // 1000.
    EXPECT_EQ(resized[0], 1080);
    EXPECT_EQ(resized[1], 630);
    EXPECT_EQ(Controller().GetEditorSize().width, 980);
}

TEST_F(EditorEntryPointTest, AHostSizeIsStoredWhenEitherSideReachesTheEditorsSize)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    // One side is enough: 1200 x 600 is stored for its width and 1000 x 700 for its height. The
    // last two rows sit at the limit: 1079 x 629 misses both sides by one, and 1080 x 400 just
    // reaches the width.
    const struct {
        int32_t width, height;
        bool stored;
    } cases[] = {{1000, 600, false}, {1200, 600, true}, {1000, 700, true}, {1079, 629, false}, {1080, 400, true}};
    for (const auto& c : cases) {
        // Clears what the case before stored; otherwise a valid size left over would pass for one
        // stored by this call.
        Controller().SetEditorSize(-1, -1, false);
        KvEditorRecord record {};
        record.subOperation = 9;
        record.hostWidth = c.width;
        record.hostHeight = c.height;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        const UI::VeskController::EditorSize size = Controller().GetEditorSize();
        EXPECT_EQ(size.valid, c.stored) << c.width << " x " << c.height;
        if (c.stored) {
            EXPECT_EQ(size.width, c.width);
        }
    }
}

TEST(EditorRefreshInterval, TwiceTheFrameTimeOfTheDisplay)
{
    // The interval is 2000 / hertz in milliseconds, rounded: 60 gives 33.3 and so 33, 144 gives
    // 13.9 and so 14, 30 gives 66.7 and so 67. A rate that is missing, zero, negative or not
    // finite counts as 60. A huge rate would round to 0, and is held at 1.
    const struct {
        std::optional<double> hertz;
        int interval;
    } cases[] = {{std::nullopt, 33},
                 {60.0, 33},
                 {144.0, 14},
                 {30.0, 67},
                 {0.0, 33},
                 {-60.0, 33},
                 {std::numeric_limits<double>::quiet_NaN(), 33},
                 {std::numeric_limits<double>::infinity(), 33},
                 {1.0e9, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(UI::MainWindow::RefreshIntervalForRate(c.hertz), c.interval) << c.hertz.value_or(-1.0);
}

TEST_F(EditorEntryPointTest, TheScreenshotMessageWritesTheWholeEditorAsAPng)
{
    const std::string path = (folder / "editor.png").string();
    EXPECT_EQ(HostMessage(KV_EDITOR_SCREENSHOT_MESSAGE, path.data(), path.size()), kPluginUnsupported)
        << "no editor, no picture";
    ASSERT_EQ(Editor(0), kPluginOk);
    // Remembered so that the check after the picture can tell whether the frame still draws to the
    // same context.
    const UI::DrawContext* shown = Window()->GetFrame()->GetDrawContext();
    ASSERT_EQ(HostMessage(KV_EDITOR_SCREENSHOT_MESSAGE, path.data(), path.size()), kPluginOk);
    EXPECT_EQ(PngSize(path), std::make_pair(1080u, 630u));
    // Probes of the picture: the global strip and pool 0 are drawn, each in many colours, at the
    // places the root view gave them.
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const std::shared_ptr<UI::DIBits> picture = UI::DecodePng(bytes.data(), bytes.size());
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->Width(), 1080);
        // Counts the different colours inside a rectangle. The right and bottom edges are
        // included, and the rectangle is cut to the picture first so that no index leaves the
        // pixel array. The mask drops the top byte, so pixels that differ only there count as one
        // colour. An area left blank would give 1, well under the 16 asked for.
        const auto colours = [&](const UI::Rect& r) {
            std::set<uint32_t> seen;
            for (int y = std::max(r.top, 0); y <= std::min(r.bottom, picture->Height() - 1); ++y)
                for (int x = std::max(r.left, 0); x <= std::min(r.right, picture->Width() - 1); ++x)
                    seen.insert(picture->Pixels()[size_t(y) * size_t(picture->Width()) + size_t(x)] & 0xFFFFFFu);
            return seen.size();
        };
        const UI::VeskView::Panels& panels = Window()->GetRootView()->GetPanels();
        ASSERT_NE(panels.global, nullptr);
        ASSERT_NE(panels.pools[0], nullptr);
        EXPECT_GT(colours(panels.global->GetFrameRect()), 16u) << "the global strip";
        EXPECT_GT(colours(panels.pools[0]->GetFrameRect()), 16u) << "pool 0";
    }
    // The frame draws to its window as before.
    EXPECT_EQ(Window()->GetFrame()->GetDrawContext(), shown);

    const std::string unwritable = (folder / "missing" / "editor.png").string();
    // The NUL is added by count because a literal would end at it. What stands before it is a path
    // that can be written, so code that stopped reading at the NUL would succeed and be noticed.
    const std::string withNul = path + std::string(1, '\0') + "x";
    const std::string tooLong(4096, 'a');
    // Each row spoils one thing only. The rows for length 0 and for the inner NUL start from the
    // path that worked above, so the refusal cannot come from the place itself.
    const struct {
        const char* name;
        const void* path;
        uint64_t length;
    } refused[] = {{"no path", nullptr, 10},
                   {"length 0", path.data(), 0},
                   {"length 4096", tooLong.data(), 4096},
                   {"a NUL inside", withNul.data(), withNul.size()},
                   {"a folder that is missing", unwritable.data(), unwritable.size()}};
    for (const auto& r : refused)
        EXPECT_EQ(HostMessage(KV_EDITOR_SCREENSHOT_MESSAGE, r.path, r.length), kPluginUnsupported) << r.name;
    // The refused picture must not have created the folder that was missing.
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_EQ(HostMessage(0x8070A002u, nullptr, 0), kPluginOk) << "the host's own message";
    // The path is a good one here, so it is the unknown code that is refused.
    EXPECT_EQ(HostMessage(0x12345678u, path.data(), path.size()), kPluginUnsupported);
}

// The user's custom palette, written into the settings before the editor opens, is what the
// opened editor draws with; switched off, the product's own colours come back at the next opening.
TEST_F(EditorEntryPointTest, TheUsersCustomPaletteColoursTheOpenedEditor)
{
    const std::string path = (folder / "palette.png").string();
    // Opens, photographs and closes the editor once for each picture, because the palette is taken
    // up at an opening. It uses EXPECT since gtest's ASSERT macros cannot be used in a function
    // that returns a value. A picture that does not decode gives an empty list.
    const auto picture = [&] {
        EXPECT_EQ(Editor(0), kPluginOk);
        EXPECT_EQ(HostMessage(KV_EDITOR_SCREENSHOT_MESSAGE, path.data(), path.size()), kPluginOk);
        EXPECT_EQ(Editor(1), kPluginOk);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const std::shared_ptr<UI::DIBits> decoded = UI::DecodePng(bytes.data(), bytes.size());
        std::vector<uint32_t> pixels;
        if (decoded != nullptr)
            for (int i = 0; i < decoded->Width() * decoded->Height(); ++i)
                pixels.push_back(decoded->Pixels()[i] & 0xFFFFFFu);
        return pixels;
    };
    // The modulation knobs' captions ("Rate", "Depth", ...) in a green nothing else draws.
    Util::ConfigFile& settings = Instance().GetSettings();
    // The colour stays in the settings for all three pictures; only the enabling switch changes
    // between them. That way the last picture shows that the switch alone turns the colour off.
    settings.SetString(String("Palette/Color.ModKnobLabelColor"), String("#30C050"));
    const auto green = [](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            // Each channel may be off by 8, so red from 40 to 56, green from 184 to 200 and blue
            // from 72 to 88 count. Pixels blended further towards another colour do not.
            return std::abs(r - 0x30) <= 8 && std::abs(g - 0xC0) <= 8 && std::abs(b - 0x50) <= 8;
        });
    };
    settings.SetBool(String("Palette/CustomPaletteEnable"), false);
    const std::vector<uint32_t> product = picture();
    settings.SetBool(String("Palette/CustomPaletteEnable"), true);
    const std::vector<uint32_t> custom = picture();
    settings.SetBool(String("Palette/CustomPaletteEnable"), false);
    const std::vector<uint32_t> again = picture();
    // Makes sure the first picture was really taken: an empty list would hold no green either and
    // pass the next check.
    ASSERT_EQ(product.size(), 1080u * 630u);
    // A few pixels of another picture may come near the green; the captions are hundreds.
    EXPECT_LT(green(product), 50);
    EXPECT_GT(green(custom), 300) << "the custom colour is not drawn";
    EXPECT_LT(green(again), 50) << "the custom colour stays once switched off";
}

// A format change replaces every element: the editor showing the old ones is made again on the
// next UI tick, and publishes the new set.
TEST_F(EditorEntryPointTest, AFormatChangeRebuildsTheOpenEditorOnTheNextTick)
{
    ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
    ASSERT_EQ(Editor(0), kPluginOk);
    // The new elements are built beside the old: the two sets never share an address.
    const DSP::DSPSetBase* before = Instance().GetTransform()->GetDSPSet();
    KvFormatRecord format {48000.0f, 1};
    ASSERT_EQ(Call(17, 1, slot, &format), kPluginOk);
    // The call itself only marks the rebuild as due. The window is made again from the loop below,
    // which gives it up to 20 steps of 100 ms and stops as soon as the mark is gone.
    EXPECT_TRUE(Instance().IsEditorRebuildPending());
    for (int tick = 0; tick < 20 && Instance().IsEditorRebuildPending(); ++tick) {
        windows->Sleep(100);
        windows->PumpPending();
    }
    EXPECT_FALSE(Instance().IsEditorRebuildPending());
    ASSERT_NE(Window(), nullptr);
    EXPECT_NE(Instance().GetTransform()->GetDSPSet(), before);
    const std::any set = Canvas().ValueForKey(String("DSPSet"));
    auto* const* coding = std::any_cast<Controller::KeyValueCoding*>(&set);
    ASSERT_NE(coding, nullptr);
    EXPECT_EQ(dynamic_cast<DSP::DSPSetBase*>(*coding), Instance().GetTransform()->GetDSPSet());
    // The rebuilt window counts as the open editor, so a further opening is refused just as it was
    // before the change.
    EXPECT_EQ(Editor(0), kPluginNoEditor) << "still one editor";
}

// The host's attached-window value and canvas option reach the editor it opens, and the editor
// a format change rebuilds; an editor opened without them has neither.
TEST_F(EditorEntryPointTest, TheAttachedWindowValueAndTheCanvasOptionReachTheOpenedEditor)
{
    // Fills its own record because Editor leaves the attached window and the canvas option at
    // zero.
    const auto open = [&](uint64_t attached, uint32_t option) {
        KvEditorRecord record {};
        record.subOperation = 0;
        record.frameWidth = 1080;
        record.frameHeight = 630;
        record.attachedWindow = attached;
        record.canvasOption = option;
        return Call(28, 1, slot, &record);
    };
    // Tells three outcomes apart: on, off, and no value of type bool under the key. The last would
    // otherwise look like off.
    const auto canvasOption = [&]() -> std::optional<bool> {
        const std::any value = Canvas().ValueForKey(String(CanvasEditorHost::kCanvasOptionKey));
        const bool* on = std::any_cast<bool>(&value);
        return on != nullptr ? std::optional<bool>(*on) : std::nullopt;
    };
    ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
    ASSERT_EQ(open(0x1234'5678'9ABCull, 7), kPluginOk);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetAttachedWindow(), 0x1234'5678'9ABCull);
    // The option is published as a bool, so the 7 that was sent comes out as plain true.
    EXPECT_EQ(canvasOption(), std::optional<bool>(true));

    KvFormatRecord format {48000.0f, 1};
    ASSERT_EQ(Call(17, 1, slot, &format), kPluginOk);
    for (int tick = 0; tick < 20 && Instance().IsEditorRebuildPending(); ++tick) {
        windows->Sleep(100);
        windows->PumpPending();
    }
    ASSERT_FALSE(Instance().IsEditorRebuildPending());
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetAttachedWindow(), 0x1234'5678'9ABCull) << "the rebuilt editor";
    EXPECT_EQ(canvasOption(), std::optional<bool>(true)) << "the rebuilt editor";

    // The same canvas serves the next window, so opening with zeros has to overwrite the earlier
    // true; a value merely left alone would still read true.
    ASSERT_EQ(Editor(1), kPluginOk);
    ASSERT_EQ(open(0, 0), kPluginOk);
    EXPECT_EQ(Window()->GetAttachedWindow(), 0u);
    EXPECT_EQ(canvasOption(), std::optional<bool>(false)) << "the canvas outlives the first editor";
}

// A value the host sets on the audio side reaches the open editor's controls through the timers
// that service the set while the editor is up.
TEST_F(EditorEntryPointTest, AHostValueReachesTheOpenEditorsControls)
{
    ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
    ASSERT_EQ(Editor(0), kPluginOk);
    const auto& list = Instance().GetElementParameterList();
    // The list holds parameters of several types in a variant, so the name is read through a
    // visitor. The position found is the index the host call takes.
    const auto found = std::find_if(list.begin(), list.end(), [](const auto& p) {
        return std::visit([](const auto& q) { return q.GetName() == String("Filter_Cutoff"); }, p);
    });
    ASSERT_NE(found, list.end());
    const auto index = static_cast<uint32_t>(found - list.begin());
    // The key path leads to the parameter the editor's own side sees, not to the list entry the
    // index came from. That it follows the host's value is what the test waits for.
    const std::any value = Canvas().ResolveKeyPath(String("dsp.Vesk Element.Filter_Cutoff"));
    auto* const* shown = std::any_cast<Controller::FloatParam*>(&value);
    ASSERT_TRUE(shown != nullptr && *shown != nullptr);
    // Ten refresh intervals, for changes already under way to arrive before the value to compare
    // with is read.
    const auto settle = [&] {
        for (int tick = 0; tick < 10; ++tick) {
            windows->Sleep(UI::MainPluginWindow::kRefreshIntervalMs);
            windows->PumpPending();
        }
    };
    settle();
    // Two different values are sent, so that at least the second is a change whatever the
    // parameter held at first.
    for (const float sent : {2000.0f, 5000.0f}) {
        SCOPED_TRACE(sent);
        const uint32_t side = 0;
        const float before = (*shown)->GetValue();
        KvParameterValue record {index, sent};
        ASSERT_EQ(Call(15, side, slot, &record), kPluginOk);
        // A loaded machine may hold the timers back: the bound is generous, not a tick count.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((*shown)->GetValue() == before && std::chrono::steady_clock::now() < deadline) {
            windows->Sleep(UI::MainPluginWindow::kRefreshIntervalMs);
            windows->PumpPending();
        }
        EXPECT_FLOAT_EQ((*shown)->GetValue(), sent) << "was " << before;
        settle();
    }
}

// State changes reach the open editor as one posted refresh until it has taken it; then the
// next change posts again.
TEST_F(EditorEntryPointTest, StateChangesPostOneRefreshAtATime)
{
    // Empties the queue and counts only the refresh notices among the messages. Each message is
    // also dispatched, because the editor must take its refresh before the next change may post
    // another.
    const auto posted = [&] {
        int refreshes = 0;
        Platform::Window::Message message;
        while (windows->Peek(message, true)) {
            refreshes += message.message == UI::MainPluginWindow::GetCustomMessage() && message.wParam == 0;
            windows->Dispatch(message);
        }
        return refreshes;
    };
    Instance().OnStateChanged();
    EXPECT_EQ(posted(), 0) << "no editor, no notice";
    ASSERT_EQ(Editor(0), kPluginOk);
    // Drops whatever the opening itself posted, so that the counts below start from an empty
    // queue.
    posted();
    for (int round = 0; round < 2; ++round) {
        // Two changes with no pumping between them have to make one notice. The second round shows
        // that handling the first notice let a new one be posted.
        Instance().OnStateChanged();
        Instance().OnStateChanged();
        EXPECT_EQ(posted(), 1) << round;
    }
}

TEST_F(EditorEntryPointTest, AnOverriddenResourceFolderAndAMissingHelpFileAreToldInTheirBoxes)
{
    std::vector<UI::Native::MessageBoxRequest> boxes;
    // Boxes are recorded here instead of being put on the screen. The presenter belongs to a
    // factory shared by the whole process and refers to the local list, so it must be taken out
    // again before the test returns.
    UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
        [&](const UI::Native::MessageBoxRequest& request) {
            boxes.push_back(request);
            return true;
        });
    // Must come before the opening, which is when the first box is shown. The second comes from
    // the help request, whose install path points to a folder that was never created.
    Instance().SetResourceOverridePath(String(folder.string().c_str()));
    ASSERT_EQ(Editor(0), kPluginOk);
    Instance().GetSettings().SetString(String("InstallPath"), String((folder / "not installed").string().c_str()));
    EXPECT_FALSE(Instance().OpenHelp({}, 0, nullptr));
    Editor(1);
    Instance().SetResourceOverridePath(std::nullopt);
    EXPECT_FALSE(Instance().OpenHelp({}, 0, nullptr)) << "without an editor nothing is shown";
    UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);

    // Exactly two also proves that the help request made after the close added no box. It is an
    // ASSERT because the entries are indexed next.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Resource Directory");
    EXPECT_EQ(boxes[0].iconKind, 4) << "information";
    EXPECT_FALSE(boxes[0].systemModal);
    EXPECT_EQ(boxes[1].caption, u"Help Not Found");
    EXPECT_EQ(boxes[1].iconKind, 1) << "the error icon";
    EXPECT_FALSE(boxes[1].systemModal);
    const std::u16string text = boxes[1].text;
    // A search backwards from position 0 can only match at the start. The path in the middle
    // depends on the scratch folder, so only the beginning and the end of the text are compared.
    EXPECT_EQ(text.rfind(u"The help file (", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"not installed/Vesk 2 Help Documentation.pdf) was not found. Please reinstall Vesk 2 in "
                        u"order to access its help file."),
              std::u16string::npos)
        << std::string(text.begin(), text.end());
}

} // namespace
