/*
 * Checks the table that maps type names to widget classes, and the factories that supply default
 * widgets. RegisterWidgetTypes fills a WindowFactory, which creates windows by name and names them
 * back; a layout applied to a frame goes through the factory of that frame's canvas. PrepareCanvas
 * is a separate step that gives the canvas its palette and a few product-made sub-widgets, and it
 * has to run before the frame that is meant to use them is built. The tests share a fixture, but
 * each starts with a fresh headless canvas.
 */
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/plugin/ProductWidgetTypes.h"

#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskPlacemat.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperMenu.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskProperScrollBar.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/Wheel.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <memory>
#include <typeinfo>

namespace {

// Fonts 0 to 10 get sizes 8 to 18; the layout test needs number 10, the one a label selects. The
// factory member refers to the canvas's own table, so it must stay declared after the canvas.
struct RegistryTest : testing::Test {
    RegistryTest()
    {
        for (unsigned i = 0; i <= 10; ++i)
            canvas.SetFont(i, std::make_shared<UI::Font>(&canvas, TextFixture::Mono(8.0f + float(i))));
    }
    bool Apply(const char* text, UI::Window* window)
    {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(text), tinyxml2::XML_SUCCESS);
        return UI::Layout::ApplyDocument(String(), document, &frame, window);
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"Registry", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    WindowFactory& factory = canvas.GetWindowFactory();
};

TEST_F(RegistryTest, EachNameCreatesItsClassAndNamesItBackOnceHoweverOftenItRuns)
{
    // typeid on a dereferenced window gives its dynamic type, so a class derived from the expected
    // one wouldn't pass. The references stay valid because type_info objects last for the whole
    // program.
    const struct {
        const char* typeName;
        const std::type_info& type;
    } cases[] = {{"Label", typeid(UI::VeskLabel)},
                 {"Scrub Text", typeid(UI::ScrubText)},
                 {"On Off Button", typeid(UI::VeskProperOnOffButton)},
                 {"Check Box", typeid(UI::VeskProperCheckBox)},
                 {"Combo Box", typeid(UI::VeskProperComboBox)},
                 {"Edit Box", typeid(UI::VeskEditBox)},
                 {"Push Button", typeid(UI::VeskProperPushButton)},
                 {"Knob", typeid(UI::VeskKnob)},
                 {"Dual List Box", typeid(UI::DualListBox)},
                 {"Wheel", typeid(UI::Wheel)},
                 {"Preset Control", typeid(UI::VeskPresetControl)},
                 {"Menu", typeid(UI::VeskProperMenu)},
                 {"Drop Down", typeid(UI::VeskDropDown)},
                 {"Drawer Button", typeid(UI::VeskDrawerButton)},
                 {"Icon RadioButton", typeid(UI::VeskIconRadioButton)},
                 {"Icon PushButton", typeid(UI::VeskIconPushButton)},
                 {"Slider", typeid(UI::VeskSlider)},
                 {"Placemat", typeid(UI::VeskPlacemat)},
                 {"List Box", typeid(UI::VeskProperListBox)},
                 {"Pixmap Button", typeid(UI::PixmapButton)},
                 {"Bitmap", typeid(UI::Bitmap)}};
    // A name taken before keeps its first creator; the second run reports success for it.
    ASSERT_TRUE(factory.Register<UI::Window>("Menu"));
    RegisterWidgetTypes(factory);
    RegisterWidgetTypes(factory);
    // Label is taken by then, so nothing is replaced although the call returns true; the Label
    // case below still has to come out as VeskLabel.
    EXPECT_TRUE(RegisterWidgetType<UI::PixmapButton>(factory, "Label"));
    // A class offered under a second name stays under its first.
    EXPECT_FALSE(RegisterWidgetType<UI::Wheel>(factory, "Other Wheel"));

    UI::Window root(&frame, nullptr, "Root");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        UI::Window* window = factory.Create(c.typeName, &frame, &root, c.typeName);
        ASSERT_NE(window, nullptr);
        // Menu was claimed by a plain Window before the registration ran, so this entry is checked
        // for that class, and the type in its own row goes unused.
        if (String(c.typeName) == String("Menu")) {
            EXPECT_EQ(typeid(*window), typeid(UI::Window));
            continue;
        }
        EXPECT_EQ(typeid(*window), c.type);
        EXPECT_EQ(factory.GetTypeName(window).ValueOr(String()), String(c.typeName));
    }
    EXPECT_FALSE(factory.IsRegistered("Other Wheel"));
}

TEST_F(RegistryTest, TheTypesAreRegisteredInTheLayoutTableOrder)
{
    WindowFactory fresh;
    RegisterWidgetTypes(fresh);
    const std::vector<String> expected = {
        "Label",          "Scrub Text", "On Off Button", "Check Box",        "Combo Box",       "Edit Box",
        "Push Button",    "Knob",       "Mod Knob",      "Mod Slider",       "Dual List Box",   "Wheel",
        "Preset Control", "Menu",       "Drawer Button", "Icon RadioButton", "Icon PushButton", "Slider",
        "Placemat",       "List Box",   "Pixmap Button", "Bitmap",           "Drop Down"};
    // Whole vectors are compared, so a missing, extra or moved name fails. Mod Knob and Mod Slider
    // are checked only here, by name, and Drop Down has to come last.
    EXPECT_EQ(fresh.GetTypeNames(), expected);
}

TEST_F(RegistryTest, ALayoutLabelFitsItsTextInThePaletteColourAndAnUnknownTypeIsSkipped)
{
    canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    RegisterWidgetTypes(factory);
    UI::Window root(&frame, nullptr, "Root");
    // Tab isn't a registered type, so it is skipped along with everything inside it, even Inner,
    // whose own type is known. Its sibling L is still built and the call still succeeds.
    EXPECT_TRUE(Apply(R"(<KvCanvasLayout-1>
        <NewChild Type="Tab" Name="T"><NewChild Type="Label" Name="Inner"/></NewChild>
        <NewChild Type="Label" Name="L"><Property Name="Text" Type="String" Value="Attack"/></NewChild>
      </KvCanvasLayout-1>)",
                      &root));
    EXPECT_EQ(root.GetChild("T"), nullptr);
    EXPECT_EQ(root.GetChild("Inner"), nullptr);
    auto* label = dynamic_cast<UI::VeskLabel*>(root.GetChild("L"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLayoutMode(), 0);
    EXPECT_EQ(label->GetFontSelection(), std::optional<unsigned>(10u));
    const std::shared_ptr<UI::Font> font = canvas.GetFont(10u, true);
    ASSERT_NE(font, nullptr);
    // The label is as wide as its text in font 10, which the fixture made at size 18; nothing in
    // the layout sets a width.
    EXPECT_EQ(label->Width(), font->GetStringWidth("Attack"));
    EXPECT_EQ(label->GetColor(), canvas.GetPaletteColor("LabelTextColor"));
}

TEST_F(RegistryTest, APreparedCanvasBuildsTheProductSubWidgetsAndAnEmptyOneNone)
{
    // Built before PrepareCanvas, so it shows the state without product sub-widgets; the indicator
    // is then looked for on a second frame, made afterwards.
    UI::Frame bare(&canvas);
    EXPECT_EQ(bare.GetFocusIndicator(), nullptr);

    UI::PrepareCanvas(canvas);
    ASSERT_NE(dynamic_cast<UI::VeskPalette*>(canvas.GetPalette()), nullptr);
    UI::Frame prepared(&canvas);
    EXPECT_NE(prepared.GetFocusIndicator(), nullptr);
    UI::Window root(&prepared, nullptr, "Root");
    std::unique_ptr<UI::Window> bar(canvas.GetDefaultWidgetFactory().CreateScrollBar(&prepared, nullptr, "Bar", true));
    EXPECT_NE(dynamic_cast<UI::VeskProperScrollBar*>(bar.get()), nullptr);
    // A plain toolkit combo box still gets the product's popup, which shows that the choice comes
    // from the canvas and not from the combo box's class. The cast gives the null pointer a type
    // for picking the constructor.
    UI::ComboBox toolkit(&prepared, &root, "Toolkit", "", static_cast<Controller::EnumParam*>(nullptr));
    EXPECT_NE(dynamic_cast<UI::VeskProperComboBoxPopup*>(toolkit.GetPopup()), nullptr);
}

TEST_F(RegistryTest, TheProductRecordBuildsItsSkinnedStandardWidgetsAndACanvasTakesOnlyItsThree)
{
    UI::PrepareCanvas(canvas);
    UI::Frame frame(&canvas);
    UI::Window root(&frame, nullptr, "Root");
    const UI::DefaultWidgetFactory& product = UI::GetDefaultWidgetFactory();
    const UI::DefaultWidgetFactory& own = canvas.GetDefaultWidgetFactory();

    // Each unique_ptr is declared after root and frame, so the widgets are destroyed before the
    // windows they were created on.
    std::unique_ptr<UI::Window> push(product.CreatePushButton(&frame, &root, "Push", "OK"));
    EXPECT_NE(dynamic_cast<UI::VeskProperPushButton*>(push.get()), nullptr);
    std::unique_ptr<UI::Window> combo(product.CreateComboBox(&frame, &root, "Combo", "Mode", 0));
    EXPECT_NE(dynamic_cast<UI::VeskProperComboBox*>(combo.get()), nullptr);
    std::unique_ptr<UI::Window> check(product.CreateCheckBox(&frame, &root, "Check", "Loop"));
    EXPECT_NE(dynamic_cast<UI::VeskProperCheckBox*>(check.get()), nullptr);
    std::unique_ptr<UI::Window> edit(product.CreateEditBox(&frame, &root, "Edit"));
    EXPECT_NE(dynamic_cast<UI::VeskEditBox*>(edit.get()), nullptr);

    // The canvas's own record returns null for these four kinds; it doesn't fall back to the
    // product's creators tested above.
    EXPECT_EQ(own.CreatePushButton(&frame, &root, "Push 2", "OK"), nullptr);
    EXPECT_EQ(own.CreateComboBox(&frame, &root, "Combo 2", "Mode", 0), nullptr);
    EXPECT_EQ(own.CreateCheckBox(&frame, &root, "Check 2", "Loop"), nullptr);
    EXPECT_EQ(own.CreateEditBox(&frame, &root, "Edit 2"), nullptr);
}

} // namespace
