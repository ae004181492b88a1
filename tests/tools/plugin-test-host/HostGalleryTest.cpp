// Test labels: editor slow
// The test host's gallery: the editor opened by the program as a host opens it, driven with clicks
// and keys into each state a user reaches and photographed, one PNG a state.
#include "EditorStates.h"
#include "SampleFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the host program as a child process through the shell and checks the pictures its gallery
// option writes. SetUp makes a scratch folder with a tone for the scene to load, and Run starts
// the program, leaving its output in printed and errors for the test to read. One test compares
// the written file names with the program's own table of editor states, then reads each picture
// back through Bytes to check its size and that certain states look different. The other checks
// the exit status of argument combinations the program refuses.
class HostGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                 ("gallery-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<float> frames(2 * 44100);
        // The samples are interleaved stereo, so the integer i / 2 gives both samples of a frame
        // the same time: 88200 values make 44100 frames, one second.
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i / 2) / 44100.0));
        std::string error;
        ASSERT_TRUE(PluginHost::WriteWav((folder / "tone.wav").string(), frames, 2, 44100, error)) << error;
        // The program's own scratch settings, a fresh one for each state.
        ::unsetenv("VESK_REGISTRY");
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so leftovers do not
        // fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    int Run(const std::string& arguments)
    {
        const std::filesystem::path errorPath = folder / "errors.txt", printedPath = folder / "printed.txt";
        // The arguments go in unquoted, so a caller puts its own quotes round paths.
        const std::string command = std::string("'") + KV_PLUGIN_HOST + "' --library '" + KV_PLUGIN_LIBRARY + "' " +
                                    arguments + " >'" + printedPath.string() + "' 2>'" + errorPath.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream errorsIn(errorPath), printedIn(printedPath);
        errors.assign(std::istreambuf_iterator<char>(errorsIn), {});
        printed.assign(std::istreambuf_iterator<char>(printedIn), {});
        // system gives a wait status, from which the exit code has to be extracted; -1 stands for
        // a run that did not exit normally, and matches no status expected here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
    std::string errors, printed;
};

TEST_F(HostGalleryTest, WritesOneEditorPictureForEachStateAndPrintsTheFolder)
{
    const std::filesystem::path pictures = folder / "pictures";
    ASSERT_EQ(Run("editor --scene '" + (folder / "tone.wav").string() + "' --gallery '" + pictures.string() + "'"), 0)
        << errors;
    EXPECT_EQ(printed, pictures.string() + "\n");

    std::set<std::string> expected, written;
    for (const PluginHost::EditorState& state : PluginHost::EditorStates())
        expected.insert(std::string(state.name) + ".png");
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected) << "one picture a state, nothing left over";

    std::map<std::string, std::string> bytes;
    for (const std::string& name : expected) {
        const std::string png = Bytes(pictures / name);
        // Width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type,
        // then two words. Stopping here keeps the reads below within the string.
        ASSERT_GE(png.size(), 24u) << name;
        // PNG stores its numbers big-endian: 0, 0, 4, 56 is 4 * 256 + 56 = 1080. The cast to
        // uint8_t comes first because a negative char would spread its sign over the higher bytes.
        const auto word = [&](size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        EXPECT_EQ(word(16), 1080u) << name;
        EXPECT_EQ(word(20), 630u) << name;
        bytes[name] = png;
    }
    // The clicks reach the editor: a closed drawer, an open popup and an empty pool each look
    // unlike the editor as it opens.
    for (const char* changed : {"no-sample.png", "drawers-closed.png", "options-popup.png", "all-pools.png"})
        EXPECT_NE(bytes[changed], bytes["sample-selection.png"]) << changed;
}

TEST_F(HostGalleryTest, RefusesAGalleryBesideAScreenshotOrWithoutTheEditor)
{
    const std::string scene = "--scene '" + (folder / "tone.wav").string() + "' ";
    const std::string gallery = "--gallery '" + (folder / "pictures").string() + "'";
    for (const std::string& arguments :
         {"editor " + scene + gallery + " --screenshot '" + folder.string() + "/x.png'", "editor " + gallery,
          "info " + gallery, "render --score x --out y.wav " + gallery}) {
        EXPECT_EQ(Run(arguments), 2) << arguments;
    }
    // The refusals have to come before the folder is made.
    EXPECT_FALSE(std::filesystem::exists(folder / "pictures"));

    // A plain file now stands where the folder would go. The arguments are well formed, so this
    // failure gives status 1 rather than the 2 of a refused command line.
    std::ofstream(folder / "taken") << "a file";
    EXPECT_EQ(Run("editor " + scene + "--gallery '" + (folder / "taken").string() + "'"), 1);
    EXPECT_EQ(errors.rfind("editor: ", 0), 0u) << errors;
}

} // namespace
