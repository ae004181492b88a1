// Test labels: x11
// The preset browser, its pages, strips and dialogs with the plug-in's layouts and built skins:
// each layout's rows, a patch picked through XTest from a second client on a private X server,
// and a screenshot of each view for a reviewer.
#include "vesk/panels/AboutPopup.h"
#include "vesk/panels/PatchBrowser.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/PresetView.h"
#include "vesk/panels/SampleBrowser.h"
#include "vesk/panels/SampleBrowserView.h"
#include "vesk/panels/SamplePoolView.h"
#include "vesk/panels/SavePreset.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/panels/VeskPresetControl.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "Canvas/UI/support/LayoutCheck.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/FontDescription.h"

#include "support/PopupHolderView.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Initializing this variable registers the X server environment before main runs. GoogleTest takes
// ownership of the object, so it must not be deleted here; the pointer itself has no further use.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 100, kWidth = 900, kHeight = 460; // the delay popup is 453 rows tall

// The real element set with a library {Bass: Deep, Sub; Keys: Bell}, on a canvas with the
// product's widget types, layouts and skins, in a host window at (kLeft, kTop).
class PanelsX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    // Runs once for the suite, before the first test's canvas is built, because the font setup and
    // the embedded resources are shared by the whole process.
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    // Rect takes left, right, top, bottom with inclusive edges, hence the minus one: the host
    // covers columns 100 to 999 and rows 100 to 559.
    UI::Rect HostRect() const override { return {kLeft, kLeft + kWidth - 1, kTop, kTop + kHeight - 1}; }
    // Builds from the bottom up: library folders and settings, the element set that is handed the
    // store, the saved patches, then the canvas and root window. A failed ASSERT merely returns
    // from this function, so TearDown has to cope with a half-built fixture.
    void Populate() override
    {
        namespace fs = std::filesystem;
        for (const char* category : {"Bass", "Keys"})
            fs::create_directories(library.path / "Patches" / category);
        fs::create_directories(library.path / "Samples" / "Sub");
        // Clears stored values first, so that a tab or mode kept from an earlier run does not
        // decide how the views open.
        store.DeleteValue(String("SubPath"));
        store.DeleteValue(String("PresetViewTab"));
        store.DeleteValue(String("PresetViewFullMode"));
        // Has to be written before CreateDSPSet receives the store, so that the set finds the
        // scratch library and not another folder.
        store.SetString(String("Library"), String(library.path.string().c_str()));
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        Controller().SetView(&view);
        UI::PresetController& presets = Presets();
        presets.Initialize();
        // The category selected at the time decides where SaveAsNew puts the patch. Three passes
        // leave Deep and Sub in category 0, Bass, and Bell in category 1, Keys; the tests rely on
        // these indices.
        for (const auto& [category, name] : {std::pair {0u, "Deep"}, {0u, "Sub"}, {1u, "Bell"}}) {
            presets.SelectCategory(category);
            presets.RefreshPresetList({});
            ASSERT_TRUE(presets.SaveAsNew(String(name)));
        }
        presets.RescanCategories();
        // Both selections are emptied after the saving, which would otherwise leave Keys chosen.
        // The browser test can then tell its own clicks from a choice that was already there.
        presets.SelectCategory({});
        presets.SelectPreset({});

        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        // The editor's font table, as far as these views use it: DejaVu Sans, font 5 for the about
        // box, 10 for labels and lists, 11 to 14 for the preset strip.
        for (unsigned i = 0; i <= 14; ++i) {
            // Font numbers up to 11 get size 11 and higher ones their own number: font 5 has size
            // 11, font 13 has size 13.
            UI::FontDescription sans("", float(i >= 11 ? i : 11), 0);
            sans.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
            canvas->SetFont(i, std::make_shared<UI::Font>(&*canvas, sans));
        }
        // The cast selects the KeyValueCoding base of the set before the pointer is stored. The
        // canvas does not own the set, so TearDown must reset the canvas first.
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        // Sized to the host window and placed at its origin, so adding kLeft and kTop to a
        // position in the root gives the screen position.
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        frame->SetRootWindow(root);
    }
    // Takes things down in the reverse of their use: the windows and canvas go while the set and
    // its controller still exist, then the view is detached, then the set is destroyed.
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        // Populate may have stopped before the set was made, and Controller() dereferences it.
        if (set)
            Controller().SetView(nullptr);
        set.reset();
        // The store can outlast the test, while the scratch library it names belongs to this
        // fixture, so the path and the view settings are erased.
        for (const char* key : {"Library", "PresetViewTab", "PresetViewFullMode"})
            store.DeleteValue(String(key));
        X11HostRig::TearDown();
    }
    // Usable only while set is alive. The static_cast is unchecked and relies on the set having
    // come from DSP::Vesk::CreateDSPSet.
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    UI::PresetController& Presets() { return *Controller().GetPresetController(); }
    // Takes screen coordinates, not window ones. The events come from the second client, peer, so
    // they reach the views through the X server like real input.
    void Click(int x, int y)
    {
        // Screen -1 means the screen the pointer is on. The last argument of these XTest calls is
        // a delay in milliseconds, and CurrentTime is zero, so nothing waits.
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        // Sends the queued requests without waiting for their effect, which is why callers pump
        // events until the result shows.
        XFlush(peer);
    }

    ScratchFolder library {"panelsx11-library"};
    Util::ConfigFile store {String("SOFTWARE/Tolvane/PanelsX11")};
    // Declared before set, which is given its address, so that it is destroyed after it.
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    TestSupport::PopupHolderView view;
    UI::Window* root = nullptr;
};

// Follows one choice through both lists: clicking Bass fills the item list with two rows, and
// clicking the second row makes Sub the controller's preset, index 1. The view must then show that
// same index as its selection.
TEST_F(PanelsX11, AUserPicksACategoryAndThenAPatchInTheDockedBrowser)
{
    auto* dialog = new UI::PresetDialog(frame, root, &Controller());
    // The dialog is shown through the popup manager by its number, as the product would do it, and
    // the next check confirms that 12 brings up this dialog.
    view.manager.ShowPopup(12);
    ASSERT_TRUE(dialog->IsVisible());
    root->InvalidateAll();
    UI::PatchBrowser& browser = *dialog->GetView()->GetPatchBrowser();
    // An ASSERT, not an EXPECT, because rows 0 and 1 are dereferenced right after it.
    ASSERT_EQ(browser.GetCategories()->GetRowCount(), 2u);
    EXPECT_EQ(browser.GetCategories()->GetRow(0)->GetLabel(), "Bass");
    EXPECT_EQ(browser.GetCategories()->GetRow(1)->GetLabel(), "Keys");
    // The middle of a list row, a little in from its left, on the screen.
    const auto onScreen = [](const UI::Window& row) {
        // Frame rectangles are relative to the host window. A row with left 20, top 30 and bottom
        // 45 gives x 100 + 20 + 12 = 132 and y 100 + 37 = 137.
        const UI::Rect r = row.GetFrameRect();
        return UI::Point {kLeft + r.left + 12, kTop + (r.top + r.bottom) / 2};
    };

    const UI::Point bass = onScreen(*browser.GetCategories()->GetRow(0));
    Click(bass.x, bass.y);
    // The click arrives asynchronously, so the test pumps until both Bass patches are listed. Only
    // then does item row 1 exist to be measured for the next click.
    ASSERT_TRUE(PumpUntil([&] { return browser.GetItems()->GetRowCount() == 2; }));
    const UI::Point sub = onScreen(*browser.GetItems()->GetRow(1));
    Click(sub.x, sub.y);
    // Waits on the controller and not on the list, which shows that the click went past the widget
    // into the preset selection.
    ASSERT_TRUE(PumpUntil([&] { return Presets().GetSelectedPresetIndex() == checked_value<uint32_t>(1u); }));
    EXPECT_EQ(std::string(Presets().GetSelectedPresetName().CStr()), "Sub");
    // The view mirrors the controller's choice into the list.
    EXPECT_EQ(browser.GetItems()->GetSelection(), std::optional<size_t>(1u));
    Screenshot("panels-preset-dialog-simple.png", *dialog);

    // The same open dialog is carried on through full mode and then its samples tab, so the order
    // of these calls decides what each image shows.
    dialog->GetView()->SetFullMode(true);
    Screenshot("panels-preset-dialog-full.png", *dialog);
    dialog->GetView()->SelectTab(1);
    Screenshot("panels-preset-dialog-samples.png", *dialog);
}

// Each view's own layout, loaded again over the view as built: the rows the code relies on.
TEST_F(PanelsX11, EachLayoutPlacesItsViewsChildren)
{
    // Builds one expected row: child path, widget type, position, size, and optional property
    // pairs. A slash in the path steps into a nested child, whose position is relative to its
    // parent.
    const auto at = [](const char* child, const char* type, int x, int y, int w, int h,
                       std::vector<std::pair<std::string, std::string>> properties = {}) {
        return LayoutRow {child, type, x, y, w, h, std::move(properties)};
    };
    const auto caption = [](const char* text) {
        return std::vector<std::pair<std::string, std::string>> {{"Caption Text", text}};
    };

    // Views made on the stack are destroyed when the test body ends, before TearDown resets the
    // canvas and frame they were built on.
    UI::VeskPresetControl strip(frame, root, String("Preset Control"));
    ExpectLayout(strip, "Layout_PresetControl",
                 {at("Preset OnOff Button", "UI::OnOffButton", 0, 0, 214, 31),
                  at("Preset Previous Button", "Pixmap Button", 192, 0, 24, 12),
                  at("Preset Next Button", "Pixmap Button", 192, 12, 24, 22)});

    auto* about = new UI::AboutPopup(frame, root, String("About Popup"), &Controller());
    ExpectLayout(*about, "Layout_AboutPopup",
                 {at("Logo Full Bitmap", "Bitmap", 44, 84, 212, 54),
                  at("Version MultiText", "UI::MultiText", 19, 199, 256, 35)});
    // Comparing width and height as one vector makes a failure print both numbers together.
    EXPECT_EQ((std::vector<int> {about->Width(), about->Height()}), (std::vector<int> {301, 267}));

    auto* save = new UI::SavePreset(frame, root, &Controller());
    const std::vector<std::pair<std::string, std::string>> normal {{"Proper Push Button Style", "Normal"}};
    // Width and height depend on the font, so they are read from the built label; the row below
    // pins its position and text.
    const UI::Window& label = *save->GetChild(String("Preset Name Edit Label")); // sized to its text
    ExpectLayout(*save, "Layout_SavePreset",
                 {at("Preset Name Edit Box", "Edit Box", 75, 62, 253, 25),
                  at("Preset Name Edit Label", "UI::Text", 48, 66, label.Width(), label.Height(), {{"Text", "Name"}}),
                  at("Preset Category Popup Box", "Combo Box", 75, 92, 106, 25),
                  at("Button Accept", "Push Button", 212, 92, 57, 25, normal),
                  at("Button Reject", "Push Button", 271, 92, 57, 25, normal)});

    UI::PatchBrowser patches(frame, root, String("Patch Browser"), &Controller());
    // The two columns split the 276 wide list box: 108 for categories, a gap of 7, then 161 for
    // items starting at 115, and 115 + 161 = 276.
    ExpectLayout(
        patches, "Layout_PatchBrowser",
        {at("Category Label", "UI::StretchableBitmap", 14, 8, 108, 13),
         at("Patch Label", "UI::StretchableBitmap", 129, 8, 161, 13),
         at("Preset List Box", "UI::VeskMultiListBox", 14, 21, 276, 145),
         at("Preset List Box/Preset Categories", "UI::MultiListBoxColumn", 0, 0, 108, 145, {{"Cell Spacing", "5"}}),
         at("Preset List Box/Preset Items", "UI::MultiListBoxColumn", 115, 0, 161, 145,
            {{"Left Margin", "8"}, {"Cell Spacing", "5"}})});

    UI::SampleBrowser samples(frame, root, String("Sample Browser"), &Controller());
    ExpectLayout(samples, "Layout_SampleBrowser",
                 {at("Folder Label", "UI::StretchableBitmap", 10, 8, 131, 13),
                  at("Sample Label", "UI::StretchableBitmap", 150, 8, 140, 13),
                  at("Folder FileExplorer", "UI::VeskFileExplorerView", 10, 24, 131, 142),
                  at("Sample FileExplorer", "UI::VeskFileExplorerView", 150, 24, 140, 142)});
    // The same class as above, but Kind::Oscillators gives it another layout, with a narrower
    // folder list and a wider sample list.
    UI::SampleBrowser waves(frame, root, String("OSC Browser"), &Controller(), UI::SampleBrowser::Kind::Oscillators);
    ExpectLayout(waves, "Layout_OscBrowser",
                 {at("Category Label", "UI::StretchableBitmap", 10, 8, 113, 13),
                  at("Osc Label", "UI::StretchableBitmap", 130, 8, 161, 13),
                  at("Folder FileExplorer", "UI::VeskFileExplorerView", 10, 24, 111, 142),
                  at("Sample FileExplorer", "UI::VeskFileExplorerView", 129, 24, 153, 142)});

    UI::SampleBrowserView browserView(frame, root, String("Sample Browser View"), &Controller());
    // Both browsers fill the whole 303 by 176 stack, one behind the other. The tabs overlap by 7
    // columns, since the first ends at 104 + 98 = 202 and the second starts at 195.
    ExpectLayout(browserView, "Layout_SampleBrowserView",
                 {at("Window Stack", "UI::WindowStack", 5, 24, 303, 176),
                  at("Window Stack/Sample Browser", "UI::SampleBrowser", 0, 0, 303, 176),
                  at("Window Stack/OSC Browser", "UI::SampleBrowser", 0, 0, 303, 176),
                  at("Samples Tab", "UI::VeskProperTab", 104, 5, 98, 21),
                  at("OSC WAV Tab", "UI::VeskProperTab", 195, 5, 98, 21),
                  at("Preview Sample Button", "On Off Button", 11, 8, 56, 19,
                     {{"Proper On/Off Button Style", "Checkbox Inverted"}, {"Label", "Preview"}})});

    UI::SamplePoolView strip0(frame, root, String("Sample0 Pool View"), &Controller(), 0);
    ExpectLayout(strip0, "Layout_SamplePoolView",
                 {at("Sample Select Drop Down", "Drop Down", 1, 1, 217, 100),
                  at("Sample Select Drop Down/Drop Down Button", "On Off Button", 0, 0, 211, 25),
                  at("Sample Select Drop Down/Up Arrow", "Push Button", 209, 0, 8, 7),
                  at("Sample Select Drop Down/Down Arrow", "Push Button", 209, 10, 8, 7),
                  at("Sample Drag Highlight", "Bitmap", 3, 4, 207, 19,
                     {{"Image", "UI/png/Skin/Preset/samplearea_drophighlight.png"}}),
                  at("Load Sample Button", "Push Button", -1, 21, 57, 25, caption("Load")),
                  at("Clear Sample Button", "Push Button", 58, 21, 57, 25, caption("Clear"))});
    // The edges are inclusive, hence the plus one. The Clear button starts at row 21 and is 25
    // tall, so the drop area covers 21 + 25 = 46 rows.
    EXPECT_EQ(strip0.GetDropRect().bottom - strip0.GetDropRect().top + 1, 46) << "down to the Clear button";

    // The preset view as the layout leaves it, before its simple mode moves the stack, the close
    // and dock buttons: loaded on a fresh view without applying the mode again.
    UI::PresetView presetView(frame, root, String("Preset View"), &Controller());
    presetView.SetFullMode(true);
    const auto large = [](const char* text) {
        return std::vector<std::pair<std::string, std::string>> {{"Caption Text", text},
                                                                 {"Proper Push Button Style", "Large"}};
    };
    // The four sample strips stand 48 rows apart, at 8, 56, 104 and 152. Each is 100 tall, as its
    // drop down is, so neighbours overlap and the order in which they are stacked can matter.
    ExpectLayout(
        presetView, "Layout_PresetView",
        {at("Presets Tab", "UI::VeskProperTab", 19, 6, 98, 21),
         at("Samples Tab", "UI::VeskProperTab", 110, 6, 98, 21),
         at("OSC WAV Tab", "UI::VeskProperTab", 201, 6, 98, 21),
         at("Window Stack", "UI::WindowStack", 9, 25, 303, 176),
         at("Window Stack/Patch Browser", "UI::PatchBrowser", 0, 0, 303, 176),
         at("Window Stack/Sample Browser", "UI::SampleBrowser", 0, 0, 303, 176),
         at("Window Stack/OSC Browser", "UI::SampleBrowser", 0, 0, 303, 176),
         at("Sample0 Pool View", "UI::SamplePoolView", 317, 8, 220, 100),
         at("Sample1 Pool View", "UI::SamplePoolView", 317, 56, 220, 100),
         at("Sample2 Pool View", "UI::SamplePoolView", 317, 104, 220, 100),
         at("Sample3 Pool View", "UI::SamplePoolView", 317, 152, 220, 100),
         at("Macro View", "UI::MacroView", 534, -5, 310, 200),
         at("Misc Buttons/Remove Button", "Push Button", 19, 204, 70, 25, caption("Remove")),
         at("Misc Buttons/Import App Presets Button", "Push Button", 95, 204, 70, 25, caption("Import...")),
         at("Misc Buttons/Export Preset Button", "Push Button", 171, 204, 70, 25, caption("Export...")),
         at("Misc Buttons/Mode Button", "Push Button", 317, 204, 110, 25, large("Simple Browser")),
         at("Misc Buttons/Column Buttons/Manage Library Folder Button", "Push Button", 560, 204, 110, 25,
            large("Manage Library")),
         at("Misc Buttons/Column Buttons/Close Button", "Push Button", 781, 204, 60, 25, caption("Close")),
         at("Misc Buttons/Column Buttons/Dock Button", "On Off Button", 745, 208, 16, 16,
            {{"Proper On/Off Button Style", "Undock"}, {"ToolTip", "Opens the patch browser in a separate window"}}),
         at("Preview Sample Button", "On Off Button", 247, 207, 56, 19,
            {{"Proper On/Off Button Style", "Checkbox"}, {"Label", "Preview"}})});
}

// The docked macro view once held its fourth column past its own right edge, so macros 4 and 8
// were cut away in both modes.
TEST_F(PanelsX11, TheDockedBrowserShowsAllEightMacroKnobs)
{
    auto* dialog = new UI::PresetDialog(frame, root, &Controller());
    view.manager.ShowPopup(12);
    ASSERT_TRUE(dialog->IsVisible());
    UI::PresetView& presetView = *dialog->GetView();
    const UI::Window& macros = *presetView.GetChild(String("Macro View"));
    // Inclusive comparison on all four sides: a knob that ends exactly on the outer edge still
    // counts as inside.
    const auto inside = [](const UI::Rect& inner, const UI::Rect& outer) {
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    };
    // Starts with the simple mode and then switches the same view to full, so the knobs are also
    // checked after a change of mode.
    for (const bool full : {false, true}) {
        presetView.SetFullMode(full);
        // Its top stands 5 rows above the view's by the layout; its right edge must not.
        EXPECT_LE(macros.GetFrameRect().right, presetView.GetFrameRect().right) << "full " << full;
        for (int n = 1; n <= 8; ++n) {
            const UI::Window* knob = macros.GetChild(String(("Macro Knob " + std::to_string(n)).c_str()));
            // Stops the test on a missing knob, because the following lines dereference it.
            ASSERT_NE(knob, nullptr) << n;
            EXPECT_TRUE(inside(knob->GetFrameRect(), macros.GetFrameRect())) << "macro " << n << ", full " << full;
            // Being inside the macro view is not enough, as that view reaches 5 rows above the
            // preset view. A knob in those rows would pass the check above and fail here.
            EXPECT_TRUE(inside(knob->GetFrameRect(), presetView.GetFrameRect())) << "macro " << n << ", full " << full;
        }
    }
}

// Draws each view alone and checks by pixel count that something was painted. The screenshots are
// there to be looked at; the count is what makes the test fail.
TEST_F(PanelsX11, EachPopupAndPageDrawsWithTheBuiltSkins)
{
    // Selects Deep, the first patch in Bass, before the strip is updated, so that it has a patch
    // name to show.
    Presets().BrowseCategory(0u);
    ASSERT_TRUE(Presets().SelectByIndices(0u, 0u));
    UI::VeskPresetControl strip(frame, root, String("Preset Control"));
    strip.SetBounds(0, 0, 214, 31);
    strip.UpdatePresetText(Controller().GetPresetController(), true);
    auto* about = new UI::AboutPopup(frame, root, String("About Popup"), &Controller());
    auto* save = new UI::SavePreset(frame, root, &Controller());
    save->Prepare();
    auto* dialog = new UI::SampleBrowserDialog(frame, root, String("Sample Browser Dialog"), &Controller(), 1, 13);
    UI::SamplePoolView pool(frame, root, String("Sample0 Pool View"), &Controller(), 0);

    // One at a time on the server, as they overlap.
    const std::pair<UI::Window*, const char*> views[] = {{&strip, "panels-preset-strip.png"},
                                                         {about, "panels-about.png"},
                                                         {save, "panels-save-preset.png"},
                                                         {dialog, "panels-sample-browser-dialog.png"},
                                                         {&pool, "panels-pool-strip.png"}};
    // All of them are hidden before the first is shown, or a later window in the list could cover
    // the one being captured.
    for (const auto& [window, name] : views)
        window->Hide();
    for (const auto& [window, name] : views) {
        SCOPED_TRACE(window->GetName().CStr());
        window->Show();
        Screenshot(name, *window);
        // Every drawing holds more than its backdrop: a background, buttons or text were drawn.
        const Painted painted(*window);
        size_t drawn = 0;
        // Adds one for each pixel that differs from opaque black, the backdrop. Black parts of a
        // skin count as undrawn, so the limit below is a modest tenth: a drawing of 214 by 31 has
        // 6634 pixels and needs at least 664 drawn.
        for (uint32_t pixel : painted.pixels)
            drawn += pixel != 0xFF000000u;
        EXPECT_GT(drawn, painted.pixels.size() / 10);
        // Hidden again so that the next view is alone on the server.
        window->Hide();
    }
}

// The effect popups of the root view (4 to 7) and of the mixer (8 to 11) take the size of their
// effect's background, which holds the panel's knobs above the popup's lower margin.
TEST_F(PanelsX11, EachEffectPopupTakesItsBackgroundsSize)
{
    // The effects that appear under two numbers expect the same size under both, such as
    // Distortion at 4 and 8. Of the mixer's range, 8 and 11 are checked.
    const struct {
        uint32_t index;
        const char* name;
        int width, height;
    } popups[] = {{4, "Distortion Popup", 220, 180}, {5, "Chorus Popup", 220, 334},     {6, "Delay Popup", 220, 453},
                  {7, "Reverb Popup", 220, 334},     {8, "Distortion Popup", 220, 180}, {11, "Reverb Popup", 220, 334}};
    for (const auto& p : popups) {
        // Names repeat in the table, so the trace gives the popup's number to tell the failures
        // apart.
        SCOPED_TRACE(p.index);
        auto* popup = new UI::VeskPopupWindow(frame, root, String(p.name), &Controller(), p.index,
                                              UI::VeskPopupWindow::Effect, nullptr);
        EXPECT_EQ((std::vector<int> {popup->Width(), popup->Height()}), (std::vector<int> {p.width, p.height}));
        // Asks for more than any row in the table in both directions, so a popup that followed the
        // request would fail the check below.
        popup->Resize({400, 600}); // locked to the image
        EXPECT_EQ((std::vector<int> {popup->Width(), popup->Height()}), (std::vector<int> {p.width, p.height}));
        // The tallest of the popups, at 453 rows, still fits the 460 rows of the host, so its
        // screenshot shows the panel whole.
        if (p.index == 6) {
            popup->Show();
            Screenshot("panels-delay-popup.png", *popup);
            popup->Hide();
        }
    }
}

} // namespace
