// Test labels: realtime
// Patches chosen in the patch browser while the audio thread runs the whole synthesizer's
// blocks: each load passes the synthesizer's preset-change bracket, and the audio side allocates
// nothing and waits on no lock but the processing lock.
#include "vesk/controllers/PresetController.h"
#include "vesk/panels/PatchBrowser.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "kvbase/util/params/FloatParam.h"

#include "support/ScratchFolder.h"

#include <filesystem>
#include <string>
#include <vector>

#include "vesk/plugin/controllers/BlocksRunning.h"

namespace {

using PatchBrowserRealTimeTest = RealTimeTest::BlocksRunning;

TEST_F(PatchBrowserRealTimeTest, ChoosingPatchesWhileBlocksRunLoadsThemAllocationFree)
{
    ScratchFolder library {"patchbrowser-realtime"};
    std::filesystem::create_directories(library.path / "Patches" / "Bass");
    UI::PresetController& presets = *root.GetPresetController();
    presets.SetLibraryFolder(String(library.path.string().c_str()));
    presets.Initialize();
    presets.SelectCategory(0u);
    const struct {
        const char* name;
        float gain;
    } patches[] = {{"Loud", -1.0f}, {"Quiet", -20.0f}};
    for (const auto& patch : patches) {
        element.GetFloatController(String("Master_Gain"))->SetValue(patch.gain);
        presets.RefreshPresetList({});
        ASSERT_TRUE(presets.SaveAsNew(String(patch.name)));
    }
    UI::Canvas canvas {"PatchBrowserRealTime"};
    UI::Frame frame {&canvas};
    UI::PatchBrowser browser(&frame, nullptr, String("Patch Browser"), &root);
    browser.GetList()->SelectRow(0, 0, true);
    ASSERT_EQ(browser.GetItems()->GetRowCount(), 2u);

    int loads = 0;
    WhileBlocksRun([&] {
        for (int round = 0; round < 20; ++round)
            for (unsigned item : {0u, 1u}) {
                browser.GetList()->SelectRow(1, item, true);
                ++loads;
                set.ServiceUI();
            }
    });
    EXPECT_EQ(loads, 40);
    EXPECT_EQ(std::string(presets.GetSelectedPresetName().CStr()), "Quiet");
    EXPECT_FLOAT_EQ(element.GetFloatController(String("Master_Gain"))->GetValue(), -20.0f);
}

} // namespace
