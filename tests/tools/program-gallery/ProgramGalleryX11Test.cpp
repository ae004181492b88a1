// Test labels: x11 jack editor slow
// The program gallery run as scripts/run runs it: the built driver against the built program on a
// private X server and dummy JACK server, one PNG a state asked for, each the program's window.
#include "platform/window/PrivateXServer.h"
#include "program-rig/ProgramWindow.h"
#include "standalone/devices/JackServer.h"
#include "support/ScratchFolder.h"

#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct ProgramGallery : ::testing::Test {
    // The driver's exit code; what it printed and its errors are kept.
    int Run(const std::string& environment, const std::string& arguments)
    {
        const fs::path printedPath = scratch.path / "printed.txt", errorPath = scratch.path / "errors.txt";
        const std::string command = "env " + environment + " TMPDIR='" + tmp.string() +
                                    "' '" VESK_PROGRAM_GALLERY "' --program '" VESK_PROGRAM "' " + arguments + " >'" +
                                    printedPath.string() + "' 2>'" + errorPath.string() + "'";
        const int status = std::system(command.c_str());
        printed = Text(printedPath);
        errors = Text(errorPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Text(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SetUp() override { fs::create_directories(tmp); }

    ScratchFolder scratch {"program-gallery"};
    const fs::path out = scratch.path / "pictures", tmp = scratch.path / "tmp";
    std::string printed, errors;
};

TEST_F(ProgramGallery, WritesOnePictureOfTheWindowForEachStateAskedAndLeavesNoScratchBehind)
{
    if (PrivateXServer::Display().empty())
        GTEST_FAIL() << PrivateXServer::Failure();
    TestSupport::JackServer jack;
    ASSERT_TRUE(jack.Ready()) << "jackd did not come up";
    // The mixer floats in a window of its own over the main one.
    const std::vector<std::string> states {"no-sample", "drawers-closed", "options-popup", "mixer"};
    std::string arguments = "--out '" + out.string() + "'";
    for (const std::string& state : states)
        arguments += " --state " + state;
    ASSERT_EQ(Run("DISPLAY=" + PrivateXServer::Display() + " JACK_DEFAULT_SERVER=" + jack.Name(), arguments), 0)
        << errors;
    EXPECT_EQ(printed, fs::absolute(out).lexically_normal().string() + "\n");

    std::set<std::string> expected, written;
    for (const std::string& state : states)
        expected.insert(state + ".png");
    for (const auto& entry : fs::directory_iterator(out))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected) << "one picture a state, nothing left over";

    std::map<std::string, std::vector<uint32_t>> pictures;
    for (const std::string& state : states) {
        const std::string bytes = Text(out / (state + ".png"));
        const std::shared_ptr<UI::DIBits> image = UI::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                bytes.size());
        ASSERT_NE(image, nullptr) << state << " does not decode";
        ASSERT_EQ(image->Width(), ProgramRig::kWindowWidth) << state;
        ASSERT_EQ(image->Height(), ProgramRig::kWindowHeight) << state;
        std::vector<uint32_t>& pixels = pictures[state];
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                pixels.push_back(image->At(x, y) & 0xFFFFFFu);
        // The program's own window: its menu bar names File, Edit and Help.
        EXPECT_EQ(ProgramRig::TitlesInBand(pixels, image->Width()), 3) << state;
        // As the screen shows it: a window over it is drawn, not left black as the window's own
        // contents would have it.
        const auto black = std::count(pixels.begin(), pixels.end(), 0u);
        EXPECT_LT(black, std::ssize(pixels) / 10) << state << ": " << black << " black pixels";
    }
    EXPECT_NE(pictures["drawers-closed"], pictures["no-sample"]);
    EXPECT_NE(pictures["options-popup"], pictures["no-sample"]);
    EXPECT_NE(pictures["options-popup"], pictures["drawers-closed"]);
    EXPECT_NE(pictures["mixer"], pictures["no-sample"]);
    // The scratch homes the program started over are gone.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(ProgramGallery, RefusesAStateClicksDoNotReachAndStartsNothingWithoutADisplay)
{
    // Keys, or a sample the program does not start with.
    for (const char* state : {"all-pools-by-tab", "sample-selection", "no-such-state"}) {
        EXPECT_EQ(Run("DISPLAY=:0", "--out '" + out.string() + "' --state " + state), 2) << state;
        EXPECT_NE(errors.find("usage:"), std::string::npos) << state;
    }
    EXPECT_EQ(Run("DISPLAY=:0", "--state no-sample"), 2) << "no folder named";
    EXPECT_FALSE(fs::exists(out));

    EXPECT_EQ(Run("-u DISPLAY", "--out '" + out.string() + "'"), 1);
    EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace
