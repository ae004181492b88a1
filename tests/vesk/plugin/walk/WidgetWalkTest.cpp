// The editor walk on a small tree of toolkit widgets, each laid out to show one kind of fault (or
// to stand beside one without it), with a manifest of one plain plate and one glyph.
#include "WidgetWalk.h"

#include "Canvas/UI/support/TextFixture.h"
#include "support/PngFixture.h"
#include "support/ScratchFolder.h"
#include "ui/composite/PopupWindow.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Window.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

// A window that draws something of its own; the toolkit's plain window draws only its children.
class Solid : public UI::Window {
public:
    using UI::Window::Window;
    void Draw(UI::DrawContext& context) override { UI::Window::Draw(context); }
};

// A window whose whole box is one colour at one opacity.
class Fill : public UI::Window {
public:
    Fill(UI::Frame* frame, UI::Window* parent, const char* name, unsigned alpha)
        : UI::Window(frame, parent, name), alpha_(alpha)
    {
    }
    void Draw(UI::DrawContext& context) override { context.DrawRect(LocalBounds(), 1, 0xFF406080u, alpha_); }

private:
    unsigned alpha_;
};

class WidgetWalkTest : public TextFixture::Canvas {
protected:
    WidgetWalkTest()
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        manifestPath = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                       ("walk-manifest-" + std::to_string(::getpid()) + ".tsv");
        std::ofstream(manifestPath) << "# path\twidth\theight\tkind\tparameters\tcolours\n"
                                       "Skin/T/plate.png\t20\t20\tplate\tradius=3\tA,B\n"
                                       "Skin/T/captioned.png\t20\t20\tplate\ttext=Go;radius=3\tA,B\n"
                                       "Skin/T/arrow.png\t20\t20\tglyph\tglyph=arrow\tA\n";
        root.SetSize(200, 100);
    }
    ~WidgetWalkTest() override { std::filesystem::remove(manifestPath); }

    UI::Text* Label(const char* name, const char* text, int x, int y, int width, UI::Window* parent = nullptr)
    {
        auto* label = new UI::Text(&frame, parent != nullptr ? parent : &root, name, text, std::nullopt, 3,
                                   std::nullopt, 0xFF000000u, std::nullopt, false);
        label->SetBounds(x, y, width, font->GetLineHeight());
        return label;
    }
    UI::Window* Box(const char* name, int x, int y, int width, int height, UI::Window* parent = nullptr)
    {
        UI::Window* box = new Solid(&frame, parent != nullptr ? parent : &root, name);
        box->SetBounds(x, y, width, height);
        return box;
    }
    UI::Window* Plain(const char* name, int x, int y, int width, int height)
    {
        auto* box = new UI::Window(&frame, &root, name);
        box->SetBounds(x, y, width, height);
        return box;
    }
    UI::PixmapButton* Button(const char* name, const char* image, int x)
    {
        auto* button = new UI::PixmapButton(&frame, &root, name);
        button->SetProperty<String>("NormalImage", String(image));
        button->SetBounds(x, 75, 20, 20);
        return button;
    }

    // kind and path of every failure
    std::set<std::string> Walk(const std::vector<EditorWalk::DeclaredOverlay>& overlays = {},
                               const std::vector<EditorWalk::DeclaredOutside>& outside = {},
                               const std::vector<EditorWalk::DeclaredFrame>& frames = {})
    {
        EditorWalk::SkinManifest manifest;
        EXPECT_TRUE(manifest.Read(manifestPath.string()));
        EditorWalk::WalkSetup setup;
        setup.manifest = &manifest;
        setup.overlays = overlays;
        setup.outside = outside;
        setup.frames = frames;
        setup.textOverlaps = textOverlaps;
        setup.covers = covers;
        setup.opened = opened;
        setup.places = places;
        setup.seeThrough = seeThrough;
        std::set<std::string> found;
        for (const EditorWalk::Failure& failure : EditorWalk::WalkTree(root, setup)) {
            EXPECT_FALSE(failure.Line().empty());
            found.insert(std::string(EditorWalk::KindName(failure.kind)) + " " + failure.path);
        }
        return found;
    }

    // Only the failures of one kind.
    static std::set<std::string> OfKind(const std::set<std::string>& found, const std::string& kind)
    {
        std::set<std::string> of;
        for (const std::string& line : found)
            if (line.rfind(kind + " ", 0) == 0)
                of.insert(line);
        return of;
    }

    std::filesystem::path manifestPath;
    std::vector<EditorWalk::DeclaredTextOverlap> textOverlaps;
    std::vector<EditorWalk::DeclaredCover> covers;
    std::vector<EditorWalk::OpenedPopup> opened;
    std::vector<EditorWalk::DeclaredPlace> places;
    std::vector<EditorWalk::DeclaredSeeThrough> seeThrough;
    UI::Window root {&frame, nullptr, "Root"};
};

// Popups, each a face of one colour at one opacity, opened by a click on a box (frame coordinates).
class PopupWalkTest : public WidgetWalkTest {
protected:
    PopupWalkTest() { root.SetSize(400, 300); }

    UI::PopupWindow* Popup(const char* name, UI::Rect box, unsigned alpha = 255)
    {
        auto* popup = new UI::PopupWindow(&frame, &root, name);
        popup->SetBounds(box.left, box.top, box.Width(), box.Height());
        auto* face = new Fill(&frame, popup, "Face", alpha);
        face->SetBounds(0, 0, box.Width(), box.Height());
        return popup;
    }
    void OpenedBy(const UI::Window* popup, UI::Rect opener) { opened.push_back({popup, opener, "Root/Opener"}); }
};

TEST_F(WidgetWalkTest, TextsCutByTheirBoxOrHoldingAPlaceholder)
{
    Label("Cut", "Loop Start", 0, 0, 4 * advance);
    Label("Fits", "Loop", 0, 15, 4 * advance);
    Label("Elided", "Loop St\xE2\x80\xA6", 0, 30, 3 * advance);
    Label("Count", "[%1]", 100, 0, 6 * advance);
    Label("Bracket", "[%]", 100, 15, 6 * advance);
    Label("Percent", "100%", 100, 30, 6 * advance);
    EXPECT_EQ(Walk(),
              (std::set<std::string> {"text-too-wide Root/Cut", "placeholder Root/Count", "placeholder Root/Bracket"}));
}

// Texts cross where their ink does, not their boxes; a declared pair and a text under a declared
// cover's face pass, a text under a cover that leaves part of it out does not.
TEST_F(WidgetWalkTest, TextsDrawnOverTexts)
{
    Label("Loop", "Loop", 0, 0, 10 * advance);
    Label("Start", "Start", 6 * advance, 0, 10 * advance); // its box only crosses Loop's
    Label("Under", "Offset", 0, 20, 10 * advance);
    Label("Over", "Delay", 3 * advance, 20, 10 * advance);
    Label("Caption", "Gain", 0, 40, 10 * advance);
    Label("Learn Caption", "CC 7", 0, 40, 10 * advance);
    Label("Hidden Below", "Pan", 100, 0, 4 * advance);
    Label("Peeks Out", "Widths wide", 100, 20, 12 * advance);
    UI::Window* popup = Box("Popup", 100, 0, 6 * advance, 40);
    Label("Popup Text", "Menu", 0, 0, 6 * advance, popup);
    Label("Popup Second", "Item", 0, 20, 6 * advance, popup);
    textOverlaps = {{"Root/Learn Caption", "Root/Caption", "the learn caption over its control's"}};
    covers = {{"Root/Popup", "its own background"}};
    EXPECT_EQ(OfKind(Walk({{"*", "*", "every sibling may lie over another here"}}), "text-over-text"),
              (std::set<std::string> {"text-over-text Root/Over", "text-over-text Root/Popup/Popup Second"}));
}

TEST_F(WidgetWalkTest, SiblingsOverEachOtherAndChildrenOutsideTheirParent)
{
    Box("A", 0, 0, 40, 20);
    Box("B", 30, 10, 40, 20);
    Box("Edge", 69, 10, 20, 10); // shares B's last column only
    Box("Apart", 120, 0, 10, 10);
    Box("Hidden", 120, 0, 10, 10)->Hide();
    Box("Knob", 0, 40, 30, 30);
    Box("Knob Label Text", 5, 60, 20, 10); // declared to lie over its knob
    UI::Window* panel = Box("Panel", 100, 40, 50, 30);
    Box("Inside", 0, 0, 50, 30, panel);
    Box("Spills", 40, 20, 20, 20, panel);
    const std::set<std::string> found = Walk({{"* Label Text", "%", "its knob's label"}});
    EXPECT_EQ(found, (std::set<std::string> {"overlap Root/B", "outside-parent Root/Panel/Spills",
                                             "overlap Root/Panel/Spills"}));
}

// A child declared to reach past its parent passes by as far as declared on that side, no further.
TEST_F(WidgetWalkTest, ChildrenDeclaredToReachOutOfTheirParent)
{
    UI::Window* strip = Box("Strip", 0, 0, 100, 20);
    Box("Up One Plus", 10, -1, 9, 15, strip);
    Box("Up Two Plus", 30, -2, 9, 15, strip);
    Box("Down One Plus", 50, 6, 9, 15, strip);
    Box("Up One Minus", 70, -1, 9, 15, strip);
    const std::set<std::string> found = Walk({}, {{"Root/Strip/*Plus", 0, 1, 0, 0, "raised a pixel"}});
    EXPECT_EQ(found, (std::set<std::string> {"outside-parent Root/Strip/Up Two Plus",
                                             "outside-parent Root/Strip/Down One Plus",
                                             "outside-parent Root/Strip/Up One Minus"}));
}

// A window declared to draw only its children lies inside its parent where they do.
TEST_F(WidgetWalkTest, FramesLieWhereTheirShownChildrenLie)
{
    UI::Window* panel = Box("Panel", 0, 0, 100, 50);
    Box("Field", 20, 5, 20, 10, Box("Left Overlay", -10, 30, 60, 20, panel));
    Box("Field", 35, 5, 20, 10, Box("Right Overlay", 60, 30, 60, 20, panel)); // its field reaches out
    Box("Hidden", 0, 0, 60, 20, Box("Empty Overlay", -10, 0, 60, 20, panel))->Hide();
    Box("Field", 20, 5, 20, 10, Box("Undeclared", -10, 10, 60, 20, panel));
    const std::set<std::string> found = Walk({{"*", "*", "overlaps aside"}}, {}, {{"* Overlay", "draws its field"}});
    EXPECT_EQ(found, (std::set<std::string> {"outside-parent Root/Panel/Right Overlay",
                                             "outside-parent Root/Panel/Undeclared"}));
}

// A plain window draws only its children: it lies over a sibling or outside its parent only
// where they do, and one without a shown child nowhere.
TEST_F(WidgetWalkTest, PlainWindowsLieWhereTheirChildrenDraw)
{
    Box("Browser", 0, 0, 100, 60);
    Box("Button", 10, 65, 30, 20, Plain("Buttons", 0, 0, 200, 100)); // spans the browser, draws below it
    Box("Knob", 10, 50, 20, 20, Plain("Knobs", 150, 0, 100, 100));   // past the root's edge, its knob not
    Box("B", 165, 55, 20, 20);                                       // over the knob
    Box("Low", 10, 15, 20, 10, Plain("Spill", 0, 80, 100, 40));      // its child past the root's bottom
    Plain("Empty", -10, -10, 300, 300);
    const std::set<std::string> found = Walk();
    EXPECT_EQ(found, (std::set<std::string> {"overlap Root/B", "outside-parent Root/Spill"}));
}

TEST_F(WidgetWalkTest, ButtonsShowingOnlyAPlainPlate)
{
    Button("Plain", "UI/png/Skin/T/plate.png", 0);
    Button("Captioned Plate", "UI/png/Skin/T/captioned.png", 30);
    Button("Glyph", "UI/png/Skin/T/arrow.png", 60);
    Button("Labelled", "UI/png/Skin/T/plate.png", 90)->SetProperty<String>("ToolTip", String("tips are no caption"));
    Label("Labelled Caption", "Go", 0, 0, 2 * advance)->SetParent(root.GetChild(String("Labelled")), nullptr);
    Button("No Image", "", 120);
    EXPECT_EQ(Walk(), (std::set<std::string> {"blank-button Root/Plain"}));
}

// The product's on/off button in its nine-slice looks draws no fixed image: the walk judges the
// image its state's slice is cut from, and a drop-down look is a field showing the current choice.
class ProductButtonWalkTest : public WidgetWalkTest {
protected:
    ProductButtonWalkTest()
    {
        std::ofstream(manifestPath, std::ios::app)
            << "Skin/Buttons/FXMode/fxmode_master.png\t40\t20\tplate\tcaption=Master\tA,B\n"
               "Skin/Buttons/FXMode/fxmode_send.png\t40\t20\tplate\tradius=3\tA,B\n"
               "Skin/ComboBox/lfotype_combobox_closed.png\t60\t20\tplate\tradius=3\tA,B\n";
        for (const auto& [name, width] : {std::pair {"fxmode_master", 40}, {"fxmode_send", 40}})
            Put(std::string("UI/png/Skin/Buttons/FXMode/") + name + ".png", width, 20);
        Put("UI/png/Skin/ComboBox/lfotype_combobox_closed.png", 60, 20);
    }
    void Put(const std::string& name, int width, int height)
    {
        std::filesystem::create_directories((skins.path / name).parent_path());
        skins.Put(name, PngFixture::Write(PngFixture::Rgba(
                            width, height, std::vector<uint32_t>(size_t(width * height), 0xFF202020u))));
    }
    UI::VeskProperOnOffButton* Product(const char* name, int style, bool on, int x)
    {
        auto* button = new UI::VeskProperOnOffButton(&frame, &root, name);
        button->SetStyle(style);
        button->SetOn(on);
        button->SetBounds(x, 0, 40, 20);
        return button;
    }

    ScratchFolder skins {"walk-skins", true};
};

TEST_F(ProductButtonWalkTest, NineSliceLooksAreJudgedByTheirStatesImage)
{
    using B = UI::VeskProperOnOffButton;
    Product("Master", B::FXMode, true, 0); // the captioned slice
    Product("Send", B::FXMode, false, 50); // a plain one
    Product("Choice", B::DropDown, false, 100);
    ASSERT_TRUE(static_cast<B*>(root.GetChild(String("Choice")))->GetLabel().IsEmpty());
    EXPECT_EQ(Walk(), (std::set<std::string> {"blank-button Root/Send"}));
}

// The preset strip draws the preset's name over its button's plain plate: the button's face is the
// strip's text, shown or (no preset chosen) empty. A plain plate button elsewhere stays blank.
TEST_F(ProductButtonWalkTest, ThePresetStripsButtonShowsTheStripsText)
{
    std::ofstream(manifestPath, std::ios::app) << "Skin/PresetControl/preset_background.png\t60\t20\tplate\t\tA,B\n";
    Put("UI/png/Skin/PresetControl/preset_background.png", 60, 20);
    auto* strip = new UI::VeskPresetControl(&frame, &root, String("Strip"));
    strip->SetBounds(0, 0, 80, 30);
    strip->GetPresetButton()->SetBounds(0, 0, 60, 20);
    auto* other = new UI::OnOffButton(&frame, &root, String("Other"), UI::Button::Toggle,
                                      static_cast<Controller::BoolParam*>(nullptr));
    const std::shared_ptr<UI::DIBits> plate = strip->GetPresetButton()->GetOffImage();
    ASSERT_TRUE(plate);
    other->SetImages(plate, plate, plate, plate);
    other->SetBounds(100, 0, 60, 20);
    EXPECT_EQ(Walk(), (std::set<std::string> {"blank-button Root/Other"}));
}

// An on/off button's label is read where its look draws it: over a text under it, it is a text
// over a text; beside it, it is not.
TEST_F(WidgetWalkTest, OnOffLabelsDrawnOverTexts)
{
    Label("Under", "Rate", 0, 0, 10 * advance);
    auto* over = new UI::VeskProperOnOffButton(&frame, &root, "Over");
    over->SetStyle(UI::VeskProperOnOffButton::Plain);
    over->SetProperty<String>("Label", String("Loop"));
    over->SetBounds(0, 0, 6 * advance, font->GetLineHeight() + 2);
    Label("Apart", "Sync", 0, 50, 10 * advance);
    auto* beside = new UI::VeskProperOnOffButton(&frame, &root, "Beside");
    beside->SetStyle(UI::VeskProperOnOffButton::Plain);
    beside->SetProperty<String>("Label", String("Loop"));
    beside->SetBounds(12 * advance, 50, 6 * advance, font->GetLineHeight() + 2);
    EXPECT_EQ(OfKind(Walk({{"*", "*", "every sibling may lie over another here"}}), "text-over-text"),
              (std::set<std::string> {"text-over-text Root/Over"}));
}

// A popup opens where the control clicked is, a few pixels off at most; one the editor places
// elsewhere on purpose is declared; one no click opened is not judged.
TEST_F(PopupWalkTest, PopupsOpenWhereTheirControlIs)
{
    const UI::Rect button {20, 59, 10, 29};
    OpenedBy(Popup("Below", {20, 59, 30, 89}), button);
    OpenedBy(Popup("Near", {20 + 40 + EditorWalk::kPopupReach, 99, 10, 49}), button);
    OpenedBy(Popup("Away", {250, 299, 150, 199}), button);
    OpenedBy(Popup("Placed", {250, 299, 220, 269}), button);
    Popup("Shown", {320, 369, 10, 59});
    places = {{"Root/Placed", "its layout fixes it there"}};
    EXPECT_EQ(OfKind(Walk({{"*", "*", "every sibling may lie over another here"}}), "popup-away"),
              (std::set<std::string> {"popup-away Root/Away"}));
}

// A popup's face hides what lies under it; one the editor draws at a fixed opacity may let that
// much through, no more.
TEST_F(PopupWalkTest, PopupsDrawnSeeThrough)
{
    Popup("Opaque", {0, 49, 0, 49});
    Popup("Dim", {60, 109, 0, 49}, 200);
    Popup("Declared", {120, 169, 0, 49}, 200);
    Popup("Dimmer", {180, 229, 0, 49}, 150);
    seeThrough = {{"Root/Declared", 200, "drawn at 200"}, {"Root/Dimmer", 200, "drawn at 200"}};
    EXPECT_EQ(OfKind(Walk({{"*", "*", "every sibling may lie over another here"}}), "see-through"),
              (std::set<std::string> {"see-through Root/Dim", "see-through Root/Dimmer"}));
}

TEST(EditorWalkPaths, PatternsAndDeclaredOverlays)
{
    struct Case {
        const char* upper;
        const char* lower;
        EditorWalk::DeclaredOverlay overlay;
        bool declared;
    };
    const std::vector<Case> cases {
        {"V/P/Gain Knob Label Text", "V/P/Gain Knob", {"* Label Text", "%", ""}, true},
        {"V/P/Gain Knob Label Text", "V/P/Pan Knob", {"* Label Text", "%", ""}, false},
        {"V/P/Gain Knob Readout Text", "V/P/Gain Knob Label Text", {"* Readout Text", "% Label Text", ""}, true},
        {"V/G/Undo Button", "V/G/Background Bitmap", {"*", "*/Background Bitmap", ""}, true},
        {"V/G/Undo Button", "V/G/Background", {"*", "*/Background Bitmap", ""}, false},
        {"V/H/Undo Button", "V/G/Background Bitmap", {"V/H/*", "V/H/Background Bitmap", ""}, false},
        {"V/P/EditorSelectionOverlay 0", "V/P/Frame", {"*/EditorSelectionOverlay *", "*", ""}, true},
        {"V/P/Selection", "V/P/Frame", {"*/EditorSelectionOverlay *", "*", ""}, false},
        {"V/O/CheckBox Tips CheckBox Label Text", "V/O/Tips CheckBox", {"*/CheckBox * Label Text", "*/%", ""}, true},
        {"V/O/CheckBox Tips CheckBox Label Text", "V/O/Ruler CheckBox", {"*/CheckBox * Label Text", "*/%", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorWalk::OverlayDeclares(c.overlay, c.upper, c.lower), c.declared)
            << c.upper << " over " << c.lower;
}

} // namespace
