#include "devtools/ParamPanel.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "frameworks/plugincore/preset/PresetTestSupport.h"
#include "kvbase/util/io/ConfigFile.h"
#include "plugincore/preset/ParamSetImpl.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Str(const String& text)
{
    return std::string(text.CStr(), text.Length());
}
std::string TextOf(const UI::MultiText* text)
{
    return Str(text->GetProperty<String>("Text").ValueOr(String()));
}

struct SaveChooser : UI::Native::FileDialogPresenter {
    UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
    {
        seen = setup;
        return {!path.empty(), {String(path.c_str())}, 0};
    }
    std::string path;
    UI::Native::FileDialogSetup seen;
};

// The shared test element set: Fx (Mix) with extra bytes, Synth (Cutoff, Gain, Mode, On, Scale
// kept in the settings store); "Gain" is automatable, the categories are "Effects" and "Main".
struct ParamPanelTest : ::testing::Test, TestHive::Private {
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    ParamPanelTest()
    {
        set.AssignDefaultCategories();
        set.fx->state = {1, 2, 3};
        const std::string table = "Gain\tSynth\tGain\r\n";
        automatable.Build(set, table.data(), table.size());
        panel = new UI::ParamPanel(&frame, nullptr, &set, &automatable, &settings);
        frame.SetRootWindow(panel);
        panel->SetFilePresenter(&chooser);
        panel->editText = [](size_t, bool, String&) { return false; };
        panel->confirmOverwrite = [this](const String& name) {
            asked.push_back(Str(name));
            return overwrite;
        };
        panel->showMessage = [this](const String& text) { messages.push_back(Str(text)); };
    }
    ~ParamPanelTest() override
    {
        frame.SetRootWindow(nullptr);
        delete panel;
    }
    size_t RowOf(const char* element, const char* id) const
    {
        const auto& rows = panel->GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (TextOf(rows[i].elementId) == element &&
                (rows[i].paramId == nullptr ? *id == 0 : TextOf(rows[i].paramId) == id))
                return i;
        throw std::runtime_error(id);
    }
    void Name(size_t row, const char* name)
    {
        panel->editText = [name](size_t, bool, String& text) {
            text = String(name);
            return true;
        };
        panel->OnNameClicked(row);
    }
    void Order(size_t row, const char* order)
    {
        panel->editText = [order](size_t, bool, String& text) {
            text = String(order);
            return true;
        };
        panel->OnOrderClicked(row);
    }
    std::string Difference() const { return Str(panel->GetDifferenceText().GetText()); }
    std::vector<std::string> Automatable() const
    {
        std::vector<std::string> items;
        for (const String& item : panel->GetAutomatableList().GetItemTexts())
            items.push_back(Str(item));
        return items;
    }
    std::string ReadFile(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    PresetTest::TestSet set;
    DSP::ParamSetImpl automatable;
    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Param Panel Test")};
    UI::Canvas canvas {"ParamPanelTest"};
    UI::MemoryDrawContext context {"Param panel"};
    UI::Frame frame {&canvas, 0, &context, {}, {0, 899, 0, 509}};
    UI::ParamPanel* panel = nullptr;
    SaveChooser chooser;
    bool overwrite = false;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
};

TEST_F(ParamPanelTest, RowsShowWhatTheElementSetHolds)
{
    const auto& rows = panel->GetRows();
    ASSERT_EQ(rows.size(), 7u) << "six parameters and the extra bytes of Fx";
    EXPECT_EQ(Str(rows[0].window->GetName()), "Param 0 Window");
    EXPECT_EQ(Str(rows[1].window->GetName()), "ExtraBytes 1 Window");
    EXPECT_EQ(TextOf(rows[1].type), "ExtraBytes");
    const size_t gain = RowOf("Synth", "Gain");
    EXPECT_EQ(TextOf(rows[gain].order), "1");
    EXPECT_EQ(TextOf(rows[gain].name), "Gain");
    EXPECT_EQ(Str(rows[RowOf("Synth", "Scale")].serialization->GetCaptionText()), "Config File");
    EXPECT_EQ(Str(rows[RowOf("Synth", "Mode")].type->GetProperty<String>("Text").ValueOr(String())), "Enum");
    EXPECT_EQ(Automatable(), (std::vector<std::string> {"1  Gain"}));
    EXPECT_EQ(Difference(), "");

    frame.SetPaintEnabled(true);
    frame.Invalidate({0, 899, 0, 509}, false);
    frame.Paint();
    if (const auto picture = context.GrabBitmap(); picture && picture->Pixels()) {
        const auto* pixels = static_cast<const uint32_t*>(picture->Pixels());
        EXPECT_EQ(pixels[10 * picture->Width() + 2] & 0xFFFFFFu, UI::ParamPanel::kBackground & 0xFFFFFFu);
        WriteScreenshotPng(std::vector<uint32_t>(pixels, pixels + picture->Width() * picture->Height()),
                           picture->Width(), picture->Height(), "ParamPanel.png");
    }
}

TEST_F(ParamPanelTest, ChangesAreCountedColouredAndReset)
{
    const size_t gain = RowOf("Synth", "Gain");
    const auto& rows = panel->GetRows();
    panel->OnSerializationClicked(gain, true); // Session -> Config File
    EXPECT_EQ(Str(rows[gain].serialization->GetCaptionText()), "Config File");
    EXPECT_EQ(Difference(), "1 difference") << "the name no longer counts";
    EXPECT_FALSE(rows[gain].name->IsVisible());
    EXPECT_FALSE(rows[gain].order->IsVisible());
    EXPECT_FALSE(rows[gain].category->IsVisible());
    EXPECT_EQ(rows[gain].serialization->GetProperty<unsigned>("Fill Color").ValueOr(0), UI::ParamPanel::kChanged);
    EXPECT_TRUE(Automatable().empty());

    rows[RowOf("Fx", "")].category->Select(1u); // Main instead of Effects
    panel->OnCategoryChanged(RowOf("Fx", ""));
    EXPECT_EQ(Difference(), "2 differences");

    panel->OnSerializationClicked(gain, false); // back to Session
    panel->OnSerializationClicked(gain, false); // None
    EXPECT_EQ(Str(rows[gain].serialization->GetCaptionText()), "None");

    panel->ResetAll();
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(Str(rows[gain].serialization->GetCaptionText()), "Session");
    EXPECT_EQ(rows[gain].serialization->GetProperty<unsigned>("Fill Color").ValueOr(0),
              UI::ParamPanel::kUnchangedButton);
    EXPECT_TRUE(rows[gain].name->IsVisible());
}

TEST_F(ParamPanelTest, NamingAndOrderingKeepTheAutomationNumberingWithoutGaps)
{
    const size_t cutoff = RowOf("Synth", "Cutoff");
    const size_t gain = RowOf("Synth", "Gain");
    const size_t mix = RowOf("Fx", "Mix");
    const auto& rows = panel->GetRows();
    Name(cutoff, "Cut");
    Name(mix, "Wet");
    EXPECT_EQ(TextOf(rows[cutoff].order), "2");
    EXPECT_EQ(TextOf(rows[mix].order), "3");
    EXPECT_EQ(Automatable(), (std::vector<std::string> {"1  Gain", "2  Cut", "3  Wet"}));

    Order(mix, "0"); // 0 means the first place
    EXPECT_EQ(Automatable(), (std::vector<std::string> {"1  Wet", "2  Gain", "3  Cut"}));
    Order(mix, "99"); // beyond the count: the last place
    EXPECT_EQ(Automatable(), (std::vector<std::string> {"1  Gain", "2  Cut", "3  Wet"}));
    Order(mix, "x");
    EXPECT_EQ(TextOf(rows[mix].order), "3") << "not a number: nothing";

    Name(cutoff, "");
    EXPECT_EQ(panel->GetAutomationCount(), 2u);
    EXPECT_EQ(TextOf(rows[cutoff].order), "");
    EXPECT_EQ(TextOf(rows[mix].order), "2") << "the gap closes";
    EXPECT_TRUE(rows[cutoff].noAutomation->IsVisible());
    EXPECT_EQ(Automatable(), (std::vector<std::string> {"1  Gain", "2  Wet"}));
    EXPECT_EQ(TextOf(rows[gain].order), "1");
}

TEST_F(ParamPanelTest, TheExportWritesEveryRowAsItStands)
{
    ScratchFolder scratch {"param-panel-export"};
    settings.SetString("LastFolder", String(scratch.path.string().c_str()));
    Name(RowOf("Synth", "Cutoff"), "Cut");
    panel->OnSerializationClicked(RowOf("Synth", "Gain"), true);
    const auto& rows = panel->GetRows();
    rows[RowOf("Synth", "Cutoff")].category->Select(2u); // < empty >
    chooser.path = (scratch.path / "out").string();
    panel->ExportToFile();
    EXPECT_EQ(chooser.seen.title, "Select an output file");
    ASSERT_FALSE(chooser.seen.filters.empty());
    EXPECT_EQ(chooser.seen.filters[0].description, "*.paramsettings");
    EXPECT_EQ(ReadFile(scratch.path / "out.paramsettings"),
              "Fx\tMix\tFloat\t0\t\t\tEffects\n"
              "Fx\t\tExtraBytes\t0\t\t\tEffects\n"
              "Synth\tCutoff\tFloat\t0\t1\tCut\t\n" // Gain left the automation
              "Synth\tGain\tFloat\t1\t\t\t\n"
              "Synth\tMode\tEnum\t0\t\t\tMain\n"
              "Synth\tOn\tBool\t0\t\t\tMain\n"
              "Synth\tScale\tFloat\t1\t\t\t\n");
    EXPECT_EQ(Str(settings.GetString("LastFolder", String())), scratch.path.string()) << "read, never written";

    // A name ending in the suffix in capitals keeps it; an existing file is replaced only on Yes.
    chooser.path = (scratch.path / "KEEP.PARAMSETTINGS").string();
    panel->ExportToFile();
    EXPECT_TRUE(std::filesystem::exists(scratch.path / "KEEP.PARAMSETTINGS"));
    {
        std::ofstream(scratch.path / "KEEP.PARAMSETTINGS") << "old";
    }
    panel->ExportToFile();
    EXPECT_EQ(asked, (std::vector<std::string> {"KEEP.PARAMSETTINGS"}));
    EXPECT_EQ(ReadFile(scratch.path / "KEEP.PARAMSETTINGS"), "old");
}

// The console makes the panel without a presenter: the export asks through the canvas's.
TEST_F(ParamPanelTest, WithoutAPresenterOfItsOwnTheExportAsksThroughTheCanvas)
{
    ScratchFolder scratch {"param-panel-canvas-export"};
    panel->SetFilePresenter(nullptr);
    chooser.path = (scratch.path / "out").string();
    panel->ExportToFile();
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "out.paramsettings")) << "no presenter anywhere";

    canvas.SetFileDialogPresenter(&chooser);
    panel->ExportToFile();
    canvas.SetFileDialogPresenter(nullptr);
    EXPECT_EQ(chooser.seen.title, "Select an output file");
    EXPECT_EQ(ReadFile(scratch.path / "out.paramsettings").rfind("Fx\tMix\tFloat\t0\t", 0), 0u);
}

TEST_F(ParamPanelTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    ScratchFolder scratch {"param-panel-unwritable"};
    chooser.path = (scratch.path / "missing" / "out.paramsettings").string();
    panel->ExportToFile();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Could not write " + chooser.path);
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "missing"));

    // A target that is a folder: the text is written beside it and then given up whole.
    std::filesystem::create_directories(scratch.path / "folder.paramsettings");
    chooser.path = (scratch.path / "folder.paramsettings").string();
    overwrite = true;
    panel->ExportToFile();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "folder.paramsettings.writing"));
}

} // namespace
