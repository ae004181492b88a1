// The demo scene renders the same, bit for bit, in three processes of our test host over one
// empty FFT wisdom cache and in two instances one after the other in one process.
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program (looked up in PATH when it has no slash) to its end, with this process's
// environment or the one given; its exit status.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>* environment = nullptr)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (environment) {
        for (const std::string& e : *environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environment ? envp.data() : environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A WAV file's data chunk: its samples, without the header (whose peak chunk carries the
// time of writing).
std::string Samples(const std::string& wav)
{
    const size_t data = wav.find("data");
    if (data == std::string::npos || data + 8 > wav.size())
        return {};
    uint32_t bytes;
    std::memcpy(&bytes, wav.data() + data + 4, 4);
    return wav.substr(data + 8, bytes);
}

// The largest magnitude among float samples.
float Peak(const std::string& samples)
{
    float peak = 0.0f;
    for (size_t at = 0; at + 4 <= samples.size(); at += 4) {
        float x;
        std::memcpy(&x, samples.data() + at, 4);
        peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

class RepeatableRenderTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = fs::path(scratch != nullptr ? scratch : "/tmp") / ("repeat-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(RunProgram({"python3", VESK_DEMO_SCENE_SCRIPT, folder.string()}), 0);
        std::string selection = ReadAll(folder / "vesk-demo.selection");
        while (!selection.empty() && (selection.back() == '\n' || selection.back() == '\r'))
            selection.pop_back();
        ASSERT_TRUE(PluginHost::ParseSelection(selection, this->selection));
        selectionText = selection;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string selectionText;
    PluginHost::Selection selection;
};

// Where a process keeps the FFT wisdom: the user's cache folder, or the file the variable names.
struct WisdomPlace {
    const char* name;
    const char* variable;
    const char* value;   // under the test's folder
    const char* written; // the wisdom file that value leads to, likewise
};

void PrintTo(const WisdomPlace& place, std::ostream* os)
{
    *os << place.variable;
}

const WisdomPlace kWisdomPlaces[] = {
    {"CacheHome", "XDG_CACHE_HOME", "cache-home", "cache-home/Tolvane/fftw3f.wisdom"},
    {"NamedFile", "VESK_FFT_WISDOM", "cache/fftw3f.wisdom", "cache/fftw3f.wisdom"},
};

class RepeatableRenderOverOneCacheTest : public RepeatableRenderTest,
                                         public ::testing::WithParamInterface<WisdomPlace> {};

// Three processes over one empty cache: the first measures the FFT sizes and writes the
// wisdom, the others import it; all three render the demo scene bit for bit alike.
TEST_P(RepeatableRenderOverOneCacheTest, ThreeProcessesRenderTheDemoSceneBitForBit)
{
    const WisdomPlace& place = GetParam();
    std::vector<std::string> environment {std::string(place.variable) + "=" + (folder / place.value).string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VESK_FFT_WISDOM=", 16) != 0 && std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0)
            environment.emplace_back(*e);
    std::vector<std::string> renders;
    for (const char* name : {"first.wav", "second.wav", "third.wav"}) {
        ASSERT_EQ(RunProgram({VESK_PLUGIN_HOST, "--library", KV_PLUGIN_LIBRARY, "render", "--score",
                              (folder / "vesk-demo.score").string(), "--out", (folder / name).string(), "--block", "64",
                              "--scene", (folder / "vesk-demo-sample.wav").string(), "--selection", selectionText},
                             &environment),
                  0);
        renders.push_back(Samples(ReadAll(folder / name)));
    }
    ASSERT_TRUE(fs::is_regular_file(folder / place.written));
    ASSERT_GT(Peak(renders[0]), 0.01f) << "the demo renders silence";
    ASSERT_EQ(renders[0].size(), size_t(143360 * 2 * 4));
    EXPECT_TRUE(renders[1] == renders[2]) << "two processes importing the wisdom render differently";
    EXPECT_TRUE(renders[0] == renders[1]) << "the process that measured renders otherwise than those importing";
}

INSTANTIATE_TEST_SUITE_P(WisdomPlaces, RepeatableRenderOverOneCacheTest, ::testing::ValuesIn(kWisdomPlaces),
                         [](const ::testing::TestParamInfo<WisdomPlace>& info) { return info.param.name; });

// A host reloading the project: a second instance in the same process renders what the
// first did.
TEST_F(RepeatableRenderTest, ASecondInstanceRendersWhatTheFirstDid)
{
    PluginHost::Session session;
    std::string error;
    ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    PluginHost::Scene scene;
    scene.samplePath = (folder / "vesk-demo-sample.wav").string();
    scene.selection = selection;
    const auto parsed = PluginHost::ParseScore(ReadAll(folder / "vesk-demo.score"), 44100.0);
    ASSERT_TRUE(std::holds_alternative<PluginHost::Score>(parsed));
    std::vector<float> first, second;
    ASSERT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), 44100.0f, 64, first, error, &scene)) << error;
    ASSERT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), 44100.0f, 64, second, error, &scene)) << error;
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0)
        << "the second instance's render differs";
}

} // namespace
