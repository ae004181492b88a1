/*
 * Runs the program named by KV_MAKE_LIBRARY as a child process into scratch folders and checks the
 * library it leaves there. The first test compares two runs byte for byte, then loads each preset
 * through a controller that learns the folder from a stored setting. The second hands the folder
 * straight to a full synthesizer rig and measures the audio it renders. In both, the child has to
 * finish with status 0 before a preset controller is initialized on the folder, and both expect
 * three categories of two presets.
 */
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/TransformSoundSupport.h"

#include "support/ScratchFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Maps each .wav path, relative to the library folder, to the file's whole contents. Because the
// keys leave out the scratch folder, two maps are equal exactly when both runs wrote the same
// names with the same bytes.
std::map<std::string, std::string> Wavs(const fs::path& library)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(library / "Samples"))
        if (entry.path().extension() == ".wav") {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), library).string()] = std::string(std::istreambuf_iterator<char>(in),
                                                                              std::istreambuf_iterator<char>());
        }
    return files;
}

int Make(const fs::path& out)
{
    // The quotes keep a path with spaces, such as "Vesk 2 Library", in one argument. Leak
    // detection is off in the child because a leak report would turn its exit status nonzero and
    // look like a failed run.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + KV_MAKE_LIBRARY + "' '" + out.string() +
                                "'";
    return std::system(command.c_str());
}

struct FactoryLibraryTest : ControllerTest::Fixture {
    ScratchFolder first {"factory-first"};
    ScratchFolder second {"factory-second"};
};

TEST_F(FactoryLibraryTest, TwoRunsWriteTheSameSamplesAndEveryPatchLoadsThem)
{
    ASSERT_EQ(Make(first.path / "Vesk 2 Library"), 0);
    ASSERT_EQ(Make(second.path / "Vesk 2 Library"), 0);
    const auto wavs = Wavs(first.path / "Vesk 2 Library");
    EXPECT_EQ(wavs.size(), 8u);
    EXPECT_EQ(wavs, Wavs(second.path / "Vesk 2 Library"));
    // At least one cycle of 2048 frames, and not silent.
    for (const auto& [name, bytes] : wavs) {
        // With 44 bytes ahead of the samples and 2 bytes per mono sample, 2048 frames need at
        // least 44 + 4096 = 4140 bytes.
        ASSERT_GE(bytes.size(), 44u + 2 * 2048) << name;
        // The search starts at byte 44, so the nonzero bytes of the header cannot pass for sound.
        EXPECT_NE(bytes.find_first_not_of('\0', 44), std::string::npos) << name;
    }

    store.SetString(String("Library"), String((first.path / "Vesk 2 Library").string().c_str()));
    Build();
    UI::PresetController& presets = *Controller().GetPresetController();
    presets.Initialize();
    ASSERT_EQ(presets.GetCategories(), (std::vector<String> {String("Bass"), String("Keys"), String("Pads")}));
    for (uint32_t category = 0; category < 3; ++category) {
        std::vector<String> names;
        presets.ListCategoryPresets(names, category);
        ASSERT_EQ(names.size(), 2u);
        for (uint32_t preset = 0; preset < 2; ++preset) {
            presets.BrowseCategory(category);
            ASSERT_TRUE(presets.SelectByIndices(category, preset)) << names[preset].CStr();
            const std::shared_ptr<const String> sample = Element().GetPoolFilePath(0);
            ASSERT_TRUE(sample) << names[preset].CStr();
            EXPECT_TRUE(fs::is_regular_file(sample->CStr())) << sample->CStr();
            // Three steps up from the file must reach the first library, so the sample lies
            // exactly two folders below it and was not picked up from the second run's copy.
            EXPECT_EQ(fs::path(sample->CStr()).parent_path().parent_path().parent_path(),
                      first.path / "Vesk 2 Library");
        }
    }
    store.DeleteValue(String("Library"));
}

// Each factory patch loaded through the whole synthesizer (the transform, its element set and its
// preset controller) plays a held middle C for a second: not silent, and nothing but numbers.
TEST(FactoryPatchSoundTest, EveryFactoryPatchSoundsThroughTheElementSet)
{
    ScratchFolder out {"factory-sound"};
    ASSERT_EQ(Make(out.path / "Vesk 2 Library"), 0);
    TransformSound::Rig rig;
    UI::PresetController& presets = *rig.Contents().GetRootController()->GetPresetController();
    presets.SetLibraryFolder(String((out.path / "Vesk 2 Library").string().c_str()));
    presets.Initialize();
    ASSERT_EQ(presets.GetCategories().size(), 3u);
    for (uint32_t category = 0; category < 3; ++category) {
        std::vector<String> names;
        presets.ListCategoryPresets(names, category);
        ASSERT_EQ(names.size(), 2u);
        for (uint32_t preset = 0; preset < 2; ++preset) {
            SCOPED_TRACE(names[preset].CStr());
            presets.BrowseCategory(category);
            ASSERT_TRUE(presets.SelectByIndices(category, preset));
            // The load crossfades on the audio side, and the pool's sample is analysed apart.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto ready = [&] {
                const std::shared_ptr<DSP::Vesk::Sample> sample = rig.Vesk().GetPoolSample(0);
                return sample && sample->IsValid();
            };
            // One thread plays both sides in turn: rendering moves the audio side on, and
            // ServiceUI handles what it passes back. The deadline turns a load that never
            // completes into a failure at the assertion below instead of a hang.
            while (!ready() && std::chrono::steady_clock::now() < deadline) {
                rig.Render(512, 64);
                rig.Transform().GetDSPSet()->ServiceUI();
            }
            ASSERT_TRUE(ready());
            rig.Render(4410, 64);
            // The note ends on frame 44099, the last of the 44100 rendered, so the key is down for
            // the whole measured stretch.
            const TransformSound::Stereo sound = rig.Render(
                44100, 64, {TransformSound::NoteOn(0, 60, 100), TransformSound::NoteOff(44099, 60)});
            EXPECT_TRUE(TransformSound::AllFinite(sound));
            // Sound in either channel is enough; 1e-3 is 60 dB below full scale.
            EXPECT_GT(std::max(TransformSound::Peak(sound.left), TransformSound::Peak(sound.right)), 1e-3f);
            rig.Render(44100, 64); // the release dies away before the next patch
        }
    }
}

} // namespace
