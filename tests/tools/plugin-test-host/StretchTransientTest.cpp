// Test labels: slow
// A steady tone under a click train, time-stretched through the loaded library: the clicks keep
// their timing at every key from two octaves down to two up. The tone's level through each click
// is printed beside it (a phase reset of every bin at a transient drops a steady partial under
// it for a few milliseconds, most at the large shifts).
#include "SampleFile.h"
#include "Session.h"

#include "support/ClickTrack.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The scene sample's root key: the note at which it plays at its own pitch.
constexpr int kRootKey = 48;
// The tone as heard, whatever the key.
constexpr double kHeardHz = 1400.0;

class StretchTransientTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                 ("transients-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The track as pool 0's sample, time-stretched, for two seconds of a note at the key; the
    // left channel.
    std::vector<float> Render(const ClickTrack::Track& track, int key)
    {
        PluginHost::Scene scene;
        scene.samplePath = (folder / "track.wav").string();
        const std::vector<float> mono = ClickTrack::Make(track);
        std::vector<float> frames;
        for (const float x : mono) {
            frames.push_back(x);
            frames.push_back(x);
        }
        std::string error;
        EXPECT_TRUE(PluginHost::WriteWav(scene.samplePath, frames, 2, int(track.rate), error)) << error;
        const auto parsed = PluginHost::ParseScore("0 on " + std::to_string(kRootKey + key) + " 127\nend 2\n",
                                                   track.rate);
        if (!std::holds_alternative<PluginHost::Score>(parsed))
            return {};
        PluginHost::RenderSetup setup;
        setup.parameters = {"Vesk Pool0_Pitch_Mode=Vennic RT"};
        setup.scene = &scene;
        std::vector<float> out;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), float(track.rate), 64, setup, out, error))
            << error;
        std::vector<float> left(out.size() / 2);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = out[2 * i];
        return left;
    }

    PluginHost::Session session;
    std::filesystem::path folder;
};

// The tone's level in y at each frame: y brought down from hz and averaged over a 2 ms Hann
// window, so that a dip of a few milliseconds shows.
std::vector<double> ToneLevel(const std::vector<float>& y, double hz, double rate)
{
    const size_t width = size_t(0.002 * rate);
    std::vector<double> window(width);
    double sum = 0.0;
    for (size_t i = 0; i < width; ++i)
        sum += window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (double(i) + 0.5) / double(width));
    std::vector<std::complex<double>> down(y.size());
    for (size_t n = 0; n < y.size(); ++n)
        down[n] = double(y[n]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(n) / rate);
    std::vector<double> level(y.size(), 0.0);
    for (size_t n = width / 2; n + width / 2 < y.size(); ++n) {
        std::complex<double> acc = 0.0;
        for (size_t i = 0; i < width; ++i)
            acc += down[n - width / 2 + i] * window[i];
        level[n] = 2.0 * std::abs(acc) / sum;
    }
    return level;
}

struct Dips {
    double median = 0.0, worst = 0.0; // dB below the steady level, positive down
};

// At each click from the third on (the note's start is its own): the tone's lowest level from
// 5 ms before the click to 15 ms after it, against its median level away from the clicks.
Dips MeasureDips(const std::vector<float>& y, const ClickTrack::Track& track)
{
    const std::vector<double> level = ToneLevel(y, kHeardHz, track.rate);
    const std::vector<size_t> clicks = ClickTrack::ClickFrames(track, y.size());
    std::vector<double> steady;
    for (size_t n = size_t(0.3 * track.rate); n < std::min(y.size(), size_t(1.9 * track.rate)); ++n) {
        const bool near = std::any_of(clicks.begin(), clicks.end(), [&](size_t c) {
            return double(n) > double(c) - 0.02 * track.rate && double(n) < double(c) + 0.04 * track.rate;
        });
        if (!near)
            steady.push_back(level[n]);
    }
    std::nth_element(steady.begin(), steady.begin() + std::ptrdiff_t(steady.size() / 2), steady.end());
    const double reference = steady[steady.size() / 2];
    std::vector<double> dips;
    for (size_t k = 1; k < clicks.size() && clicks[k] + size_t(0.02 * track.rate) < y.size(); ++k) {
        double lowest = 1e9;
        for (size_t n = clicks[k] - size_t(0.005 * track.rate); n < clicks[k] + size_t(0.015 * track.rate); ++n)
            lowest = std::min(lowest, level[n]);
        dips.push_back(20.0 * std::log10(reference / std::max(lowest, 1e-12)));
    }
    std::sort(dips.begin(), dips.end());
    return {dips[dips.size() / 2], dips.back()};
}

TEST_F(StretchTransientTest, ClicksKeepTheirTimeAtEveryKey)
{
    for (int key = -24; key <= 24; ++key) {
        ClickTrack::Track track;
        track.toneHz = kHeardHz / std::exp2(key / 12.0);
        const std::vector<float> y = Render(track, key);
        ASSERT_GE(y.size(), size_t(track.seconds * track.rate));
        const auto onsets = ClickTrack::Locate(y, track, kHeardHz);
        std::ostringstream offsets;
        double worst = 0.0;
        for (const auto& o : onsets) {
            offsets << (o.heard ? std::to_string(o.offsetMs) : std::string("lost")) << " ";
            worst = std::max(worst, o.heard ? std::fabs(o.offsetMs) : 1e9);
        }
        const Dips dips = MeasureDips(y, track);
        std::printf("key %+3d  worst click offset %6.2f ms  tone dip median %5.1f dB worst %5.1f dB\n", key, worst,
                    dips.median, dips.worst);
        RecordProperty("key" + std::to_string(key) + "_dip_db", std::to_string(dips.median));
        EXPECT_LT(worst, 5.0) << "key " << key << "; offsets (ms): " << offsets.str();
    }
}

} // namespace
