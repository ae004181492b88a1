// A click track rendered by the test host program through the loaded library, its pool
// time-stretched: the stretch keeps the sample's timing at every key and under the wheel, and a
// pure tone goes on without a click where the prepared input hands over to steady playing.
#include "support/ClickTrack.h"
#include "support/TestHive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The scene sample's root key: the note at which it plays at its own pitch.
constexpr int kRootKey = 48;

class StretchClickTrackTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = fs::path(scratch != nullptr ? scratch : "/tmp") / ("clicks-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Renders s as pool 0's sample, time-stretched, for two seconds of a note at key with the
    // score's events after it; the left channel.
    std::vector<float> Render(const ClickTrack::Track& s, int key, const std::string& events = "")
    {
        const std::string sample = (folder / "clicktrack.wav").string(), score = (folder / "clicks.score").string(),
                          out = (folder / "out.wav").string(), errors = (folder / "errors.txt").string();
        const std::vector<float> x = ClickTrack::Make(s);
        SF_INFO info {};
        info.samplerate = int(s.rate);
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(sample.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr)
            return {};
        EXPECT_EQ(sf_writef_float(file, x.data(), sf_count_t(x.size())), sf_count_t(x.size()));
        sf_close(file);
        std::ofstream(score) << "0 on " << kRootKey + key << " 127\n" << events << "end 2\n";

        const int status = Run({KV_PLUGIN_HOST, "--library", KV_PLUGIN_LIBRARY, "render", "--score", score, "--out",
                                out, "--rate", std::to_string(int(s.rate)), "--block", "64", "--scene", sample,
                                "--pool", "0", "--param", "Vesk Pool0_Pitch_Mode=Vennic RT"},
                               errors);
        std::ifstream in(errors);
        EXPECT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(in), {});
        if (status != 0)
            return {};

        info = {};
        file = sf_open(out.c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr)
            return {};
        std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
        EXPECT_EQ(sf_readf_float(file, frames.data(), info.frames), info.frames);
        sf_close(file);
        EXPECT_EQ(info.samplerate, int(s.rate));
        std::vector<float> left(size_t(info.frames));
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = frames[i * size_t(info.channels)];
        return left;
    }

    // Runs a program to its end, its standard error into a file; its exit status.
    static int Run(const std::vector<std::string>& arguments, const std::string& errors)
    {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {}
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder;
};

// Time-stretch keeps the sample's timing: at every key each click of the source is heard
// where the source has it.
struct StretchClickTrackKeys : StretchClickTrackTest, ::testing::WithParamInterface<int> {};

TEST_P(StretchClickTrackKeys, EveryClickLandsWhereTheSourceHasIt)
{
    const int key = GetParam();
    const ClickTrack::Track track;
    const std::vector<float> y = Render(track, key);
    ASSERT_GE(y.size(), size_t(track.seconds * track.rate));
    const auto onsets = ClickTrack::Locate(y, track, track.toneHz * std::exp2(key / 12.0));
    ASSERT_EQ(onsets.size(), 7u);
    std::ostringstream offsets;
    for (const auto& o : onsets)
        offsets << (o.heard ? std::to_string(o.offsetMs) : std::string("lost")) << " ";
    for (size_t k = 0; k < onsets.size(); ++k) {
        EXPECT_TRUE(onsets[k].heard) << "click " << k << " is lost; offsets (ms): " << offsets.str();
        if (onsets[k].heard) {
            EXPECT_LT(std::fabs(onsets[k].offsetMs), 5.0) << "click " << k << "; offsets (ms): " << offsets.str();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, StretchClickTrackKeys, ::testing::Values(-24, -12, 0, 12, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0
                                        ? std::string("Root")
                                        : (info.param < 0 ? "Minus" : "Plus") + std::to_string(std::abs(info.param));
                         });

// A bend changes the pitch, not the timing: clicks under a wheel moved to two semitones up
// (or down) and back every second are heard where the source has them.
TEST_F(StretchClickTrackTest, ABentNoteKeepsItsClicksInPlace)
{
    ClickTrack::Track track;
    track.tone = 0.0f;
    track.period = 0.125;
    for (const int full : {8191, -8191}) {
        std::ostringstream events;
        // From the second block on (the first is primed), every 10 ms.
        for (int frame = 64; frame < int(track.seconds * track.rate); frame += 441) {
            const double phase = std::fmod(frame / track.rate, 1.0);
            events << frame << "f bend " << std::lround(full * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase)) << "\n";
        }
        const std::vector<float> y = Render(track, 0, events.str());
        ASSERT_GE(y.size(), size_t(track.seconds * track.rate));
        const auto onsets = ClickTrack::Locate(y, track, track.toneHz);
        ASSERT_EQ(onsets.size(), 15u);
        std::ostringstream offsets;
        for (const auto& o : onsets)
            offsets << (o.heard ? std::to_string(o.offsetMs) : std::string("lost")) << " ";
        double earliest = 1e9, latest = -1e9;
        for (size_t k = 0; k < onsets.size(); ++k) {
            EXPECT_TRUE(onsets[k].heard) << full << ": click " << k << " is lost; offsets (ms): " << offsets.str();
            if (onsets[k].heard) {
                EXPECT_LT(std::fabs(onsets[k].offsetMs), 5.0)
                    << full << ": click " << k << "; offsets (ms): " << offsets.str();
                earliest = std::min(earliest, onsets[k].offsetMs);
                latest = std::max(latest, onsets[k].offsetMs);
            }
        }
        // The stretcher's own delay is the same for every click: the wheel moves none of them
        // against the others (turning the stretch ahead of what is heard, they came up to 2 ms
        // earlier or later with the bend).
        EXPECT_LT(latest - earliest, 0.5) << full << ": offsets (ms): " << offsets.str();
    }
}

// Where the sample's prepared input ends, about 958 ms into the note, steady playing takes
// over: a pure tone goes on there without a click.
TEST_F(StretchClickTrackTest, APureToneHasNoClickWhereThePreparedInputEnds)
{
    ClickTrack::Track tone;
    tone.period = 0.0;
    const std::vector<float> y = Render(tone, 0);
    ASSERT_GE(y.size(), size_t(1.5 * tone.rate));
    const auto at = [&](double seconds) { return size_t(seconds * tone.rate); };
    const double rise = ClickTrack::LocalRiseDb(y, tone.toneHz, tone.rate, at(0.1), at(1.5), at(0.91), at(1.01));
    EXPECT_LT(rise, 6.0);
}

} // namespace
