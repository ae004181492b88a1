#include "PlayerTestSupport.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "support/ClickTrack.h"
#include "support/FftPlanKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using namespace PlayerTest;
using DSP::Vesk::Sample;
using DSP::Vesk::TarshPlusData;
using FftPlanKinds::Kind;

// A "Vennic RT" pool at an engine rate, its sample prepared for the instance settings.
struct SamplerGenStretchPlayer {
    FileTestSupport::ScratchFolder folder;
    Pool pool;
    float rate = 44100.0f;
    bool reduced = true;

    void Load(const Channels& x, float engineRate, bool reducedRate, bool loop = true)
    {
        rate = engineRate;
        reduced = reducedRate;
        const float internal = engineRate / float(TarshPlusData::RateFactor(reducedRate, engineRate));
        auto sample = std::make_shared<Sample>();
        sample->SetPitchMode(Sample::kPitchVennicRT);
        sample->SetLoopEnabled(loop);
        ASSERT_TRUE(sample->Build(1, SampleTest::MakeClip(folder, x, uint32_t(engineRate)), nullptr, engineRate,
                                  internal, 4.0, nullptr));
        ASSERT_TRUE(sample->GetPitcher());
        pool.record.sample = sample;
        pool.record.pitchMode = Sample::kPitchVennicRT;
        pool.record.loopEnabled = loop;
        pool.record.loopEndFrame = loop ? sample->GetFrameCount() : 0;
    }
    std::shared_ptr<TarshPlusData> Instance(float engineRate, bool reducedRate, int channels = 2)
    {
        auto ts = std::make_shared<TarshPlusData>(channels, engineRate, 32, reducedRate);
        ts->Configure(0.25, 4.0);
        return ts;
    }
    std::unique_ptr<SamplerGen> Player(int channels = 2)
    {
        auto player = pool.Player(rate);
        player->SetTimeStretchInstance(Instance(rate, reduced, channels));
        return player;
    }
    static double Rms(const float* x, uint32_t n)
    {
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i)
            sum += double(x[i]) * x[i];
        return std::sqrt(sum / n);
    }
};

// Every case with estimated and with measured FFT plans: the stretch must not follow the
// plans' last bits.
struct SamplerGenStretch : SamplerGenStretchPlayer, ::testing::TestWithParam<Kind> {
    void SetUp() override { VESK_USE_FFT_PLANS(GetParam()); }
};

TEST_P(SamplerGenStretch, PitcherFramesPerChunkFollowTheRateFactor)
{
    const struct {
        float rate;
        bool reduced;
        uint64_t frames;
    } cases[] = {
        {96000, true, 8}, {44100, true, 16}, {48000, true, 16}, {32000, true, 32}, {96000, false, 32},
    };
    for (const auto& c : cases) {
        Load(Sine(440.0, 0.5, uint32_t(c.rate), 2), c.rate, c.reduced);
        auto player = Player();
        Start(*player, 60);
        ASSERT_EQ(player->Render(32), 32u) << c.rate; // primed
        const DSP::SimplePitcher& pitcher = *player->GetTimeStretchInstance()->pitcher;
        for (int chunk = 0; chunk < 6; ++chunk) {
            const uint64_t before = pitcher.GetOutputProduced();
            ASSERT_EQ(player->Render(32), 32u) << c.rate;
            EXPECT_EQ(pitcher.GetOutputProduced() - before, c.frames) << c.rate << " " << c.reduced;
        }
    }
}

TEST_P(SamplerGenStretch, AnOddChunkAtHalfRateCarriesOneFrame)
{
    Load(Sine(440.0, 0.5, 48000, 2), 48000.0f, true);
    auto player = Player();
    Start(*player, 60);
    player->Render(32);
    const TarshPlusData& ts = *player->GetTimeStretchInstance();
    const struct {
        uint64_t pitcherFrames;
        uint32_t carried;
    } expected[] = {{16, 1}, {15, 0}, {16, 1}};
    for (const auto& e : expected) {
        const uint64_t before = ts.pitcher->GetOutputProduced();
        EXPECT_EQ(player->Render(31), 31u);
        EXPECT_EQ(ts.pitcher->GetOutputProduced() - before, e.pitcherFrames);
        EXPECT_EQ(ts.carry[0].count, e.carried);
        EXPECT_EQ(ts.carry[1].count, e.carried);
    }
    // A new note starts without the old note's carried frame.
    Start(*player, 60);
    EXPECT_EQ(ts.carry[0].count, 0u);
}

TEST_P(SamplerGenStretch, PitchHoldsAtEveryChunkSize)
{
    const struct {
        float rate;
        bool reduced;
        uint32_t chunk;
        int offset;
        double hz;
    } cases[] = {
        {44100, false, 32, 0, 1000.0}, {44100, true, 32, 12, 2000.0}, {48000, true, 31, 0, 1000.0},
        {96000, true, 30, 0, 1000.0},  {96000, true, 29, -12, 500.0},
    };
    for (const auto& c : cases) {
        Load(Sine(1000.0, 1.0, uint32_t(c.rate), 2), c.rate, c.reduced);
        auto player = Player();
        Start(*player, uint8_t(60 + c.offset));
        const auto y = Play(*player, 4096 + 16384, c.chunk);
        const double hz = PeakHz(y, 4096, 16384, c.hz, c.rate);
        EXPECT_LT(std::fabs(Cents(hz, c.hz)), 10.0) << c.rate << " chunk " << c.chunk << ": " << hz;
        EXPECT_GT(LevelDb(y, 4096, 16384, c.hz, c.rate), 60.0) << c.rate;
    }
}

TEST_P(SamplerGenStretch, RatiosAreLimitedToTheInstancesRange)
{
    Load(Sine(440.0, 0.5, 44100, 2), 44100.0f, true);
    for (const auto& [note, ratio] : {std::pair {uint8_t(108), 4.0}, {uint8_t(12), 0.25}, {uint8_t(67), 0.0}}) {
        auto player = Player();
        Start(*player, note);
        Play(*player, 96);
        const double expected = ratio != 0.0 ? ratio : std::exp2(7.0 / 12.0);
        EXPECT_NEAR(player->GetTimeStretchInstance()->pitcher->GetPitchRatio(), expected, 1e-5) << int(note);
    }
}

TEST_P(SamplerGenStretch, AnInstanceBuiltForOtherSettingsIsSilent)
{
    Load(Sine(440.0, 0.5, 44100, 2), 44100.0f, true);
    const struct {
        const char* name;
        std::shared_ptr<TarshPlusData> instance;
    } cases[] = {
        {"another rate", Instance(44100.0f, false)},
        {"another channel count", Instance(44100.0f, true, 1)},
        {"no instance", nullptr},
    };
    for (const auto& c : cases) {
        auto player = pool.Player(rate);
        player->SetTimeStretchInstance(c.instance);
        Start(*player, 60);
        for (int chunk = 0; chunk < 8; ++chunk) {
            ASSERT_EQ(player->Render(32), 32u) << c.name;
            for (uint32_t ch = 0; ch < 2; ++ch)
                ASSERT_EQ(Rms(player->GetOutputChannel(ch), 32), 0.0) << c.name;
        }
    }
}

TEST_P(SamplerGenStretch, TheFirstChunkIsPrimedAndTheNextContinueItsTimeline)
{
    // 0.4 s of one tone, then another: the priming feed already reaches into the second.
    Channels x = Sine(300.0, 1.0, 44100, 2);
    const auto later = Sine(700.0, 1.0, 44100, 2);
    for (size_t c = 0; c < 2; ++c)
        std::copy(later[c].begin() + 17640, later[c].end(), x[c].begin() + 17640);
    Load(x, 44100.0f, false);
    auto player = Player();
    Start(*player, 60);
    EXPECT_TRUE(player->TakeStretchStart());
    EXPECT_FALSE(player->TakeStretchStart());
    const DSP::DataTail& prepared = pool.record.sample->GetTimeStretchBuffer();
    ASSERT_EQ(player->Render(32), 32u);
    for (uint32_t i = 0; i < 32; ++i)
        ASSERT_EQ(player->GetOutputChannel(0)[i], prepared.GetChannel(0)[i]) << i;
    // The copied pitcher carries on from the sample's start, not from where the feed got to.
    const auto y = Play(*player, 4410 + 8192);
    const double first = LevelDb(y, 4410, 8192, 300.0, 44100.0);
    const double second = LevelDb(y, 4410, 8192, 700.0, 44100.0);
    EXPECT_GT(first, 50.0);
    EXPECT_GT(first - second, 30.0) << first << " " << second;
    player->Reset();
    Start(*player, 60);
    EXPECT_TRUE(player->TakeStretchStart()); // reported again after a reset
}

TEST_P(SamplerGenStretch, AMonoSampleSoundsOnBothChannels)
{
    Load(Sine(440.0, 0.5, 44100, 1), 44100.0f, true);
    auto player = Player(1);
    Start(*player, 64);
    for (int chunk = 0; chunk < 16; ++chunk) {
        ASSERT_EQ(player->Render(32), 32u);
        for (uint32_t i = 0; i < 32; ++i)
            ASSERT_EQ(player->GetOutputChannel(0)[i], player->GetOutputChannel(1)[i]) << chunk << " " << i;
    }
    EXPECT_GT(Rms(player->GetOutputChannel(1), 32), 0.2);
}

TEST_P(SamplerGenStretch, AOneShotPlaysToItsEndThenStops)
{
    const double seconds = 1.0;
    Load(Sine(300.0, seconds, 44100, 2), 44100.0f, false, false);
    auto player = Player();
    Start(*player, 60);
    size_t lastLoud = 0, frame = 0;
    bool ended = false;
    for (int chunk = 0; chunk < 2 * 44100 / 32; ++chunk, frame += 32) {
        const uint32_t n = player->Render(32);
        for (uint32_t i = 0; i < n; ++i)
            if (std::fabs(player->GetOutputChannel(0)[i]) > 0.05f)
                lastLoud = frame + i;
        ended = ended || n == 0;
    }
    EXPECT_TRUE(ended);
    // The pitcher's own delay is about 6 ms; the whole sample is heard, not cut short.
    EXPECT_GT(double(lastLoud), (seconds - 0.01) * 44100.0);
    EXPECT_LT(double(lastLoud), (seconds + 0.03) * 44100.0);
}

TEST_P(SamplerGenStretch, PlayHeadLagsByThePitchersPendingFrames)
{
    Load(Sine(440.0, 0.5, 48000, 2), 48000.0f, true);
    auto player = Player();
    Start(*player, 60);
    const Sample& sample = *pool.record.sample;
    const auto pending = [](const DSP::SimplePitcher& p) {
        return double(int64_t(p.GetInputRequested()) - int64_t(p.GetOutputProduced()));
    };
    // While priming, the prepared pitcher's lag; at half rate each of its frames is two.
    EXPECT_EQ(player->GetStretchTimePosition(), uint64_t(std::llround(2.0 * pending(*sample.GetPitcher()))));
    Play(*player, 320);
    const auto& ts = *player->GetTimeStretchInstance();
    const double lag = pending(*ts.pitcher);
    EXPECT_GT(lag, 0.0);
    EXPECT_EQ(player->GetStretchTimePosition(), uint64_t(std::llround(2.0 * lag)));
    pool.record.pitchMode = Sample::kPitchResample;
    EXPECT_EQ(player->GetStretchTimePosition(), 0u);
}

// The clicks of a click track are the stretch's transients: at every key each is heard
// once, where it is in the source (the time ratio is 1), whatever the pitch, the rate
// or the reduced-rate mode.
struct SamplerGenStretchClicks : SamplerGenStretchPlayer, ::testing::TestWithParam<std::tuple<int, float, bool, Kind>> {
    void SetUp() override { VESK_USE_FFT_PLANS(std::get<3>(GetParam())); }
};

TEST_P(SamplerGenStretchClicks, LandWhereTheSourceHasThem)
{
    const auto [key, engineRate, reducedRate, plans] = GetParam();
    ClickTrack::Track track;
    track.rate = engineRate;
    const auto x = ClickTrack::Make(track);
    Load({x, x}, engineRate, reducedRate);
    auto player = Player();
    Start(*player, uint8_t(60 + key));
    const auto y = Play(*player, x.size());
    const auto onsets = ClickTrack::Locate(y, track, track.toneHz * std::exp2(key / 12.0));
    ASSERT_EQ(onsets.size(), 7u);
    double loudest = 0.0, echo = 0.0;
    for (const auto& o : onsets) {
        loudest = std::max(loudest, o.peak);
        echo = std::max(echo, o.echo);
    }
    std::printf("key %+d at %.0f Hz%s, %s: largest echo %.3f\n", key, double(engineRate), reducedRate ? " reduced" : "",
                FftPlanKinds::Name(plans).c_str(), echo);
    for (size_t k = 0; k < onsets.size(); ++k) {
        // The clicks are alike: none fades where it falls between two output frames.
        EXPECT_GT(onsets[k].peak, 0.35 * loudest) << "click " << k;
        ASSERT_TRUE(onsets[k].heard) << "click " << k;
        EXPECT_LT(std::fabs(onsets[k].offsetMs), 5.0) << "click " << k;
        EXPECT_LT(onsets[k].echo, 0.35) << "click " << k << " at " << onsets[k].offsetMs << " ms, again at "
                                        << onsets[k].echoMs << " ms";
    }
}

const auto kPlanKinds = ::testing::Values(Kind::Estimated, Kind::Measured);

std::string ClickCaseName(const ::testing::TestParamInfo<SamplerGenStretchClicks::ParamType>& info)
{
    const auto [key, engineRate, reducedRate, plans] = info.param;
    return (key < 0 ? "Down" : "Up") + std::to_string(std::abs(key)) + "At" + std::to_string(int(engineRate)) +
           (reducedRate ? "Reduced" : "") + FftPlanKinds::Name(plans);
}

INSTANTIATE_TEST_SUITE_P(Keys, SamplerGenStretchClicks,
                         ::testing::Combine(::testing::Values(-24, -12, -7, 0, 7, 12, 24), ::testing::Values(44100.0f),
                                            ::testing::Values(true), kPlanKinds),
                         ClickCaseName);
INSTANTIATE_TEST_SUITE_P(FullRate, SamplerGenStretchClicks,
                         ::testing::Values(std::tuple {-24, 96000.0f, false, Kind::Estimated},
                                           std::tuple {24, 96000.0f, false, Kind::Estimated},
                                           std::tuple {24, 44100.0f, false, Kind::Estimated},
                                           std::tuple {-24, 96000.0f, false, Kind::Measured},
                                           std::tuple {24, 96000.0f, false, Kind::Measured},
                                           std::tuple {24, 44100.0f, false, Kind::Measured}),
                         ClickCaseName);

// A bend or a glide changes the pitch, not the timing: clicks bent two semitones up and
// down while they play, or a note gliding a fifth from its start, are still heard where the
// source has them. The stretcher turns ahead of what is heard; turning there, every click
// after a turn would move by the frames in between times the change in reading speed.
TEST_P(SamplerGenStretch, ABendOrAGlideMovesNoClick)
{
    ClickTrack::Track track;
    track.tone = 0.0f;
    track.period = 0.125;
    const auto x = ClickTrack::Make(track);
    Load({x, x}, 44100.0f, true);
    const struct {
        const char* name;
        double bendCents;   // up (or down) to the full bend in half a second, back in the next half
        int glideSemitones; // from key 60 over half a second, then held
    } cases[] = {
        {"bent up", 200.0, 0},
        {"bent down", -200.0, 0},
        {"gliding up", 0.0, 7},
        {"gliding down", 0.0, -7},
    };
    for (const auto& c : cases) {
        auto player = Player();
        Start(*player, uint8_t(60 + c.glideSemitones));
        if (c.glideSemitones != 0)
            player->SetGlideStart(1.0);
        std::vector<float> y;
        for (size_t done = 0; done < x.size(); done += 32) {
            const double phase = std::fmod(double(done) / 44100.0, 1.0);
            player->SetPitchBend(c.bendCents * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase));
            player->SetGlideTime(0.5f);
            const uint32_t n = player->Render(32);
            for (uint32_t i = 0; i < 32; ++i)
                y.push_back(i < n ? player->GetOutputChannel(0)[i] : 0.0f);
        }
        EXPECT_EQ(player->GetCurrentRatio(), player->GetTargetRatio()) << c.name;
        y.resize(x.size());
        const auto onsets = ClickTrack::Locate(y, track, 440.0);
        ASSERT_EQ(onsets.size(), 15u);
        double worst = 0.0, earliest = 1e9, latest = -1e9;
        for (const auto& o : onsets) {
            worst = std::fabs(o.offsetMs) > std::fabs(worst) ? o.offsetMs : worst;
            earliest = std::min(earliest, o.offsetMs);
            latest = std::max(latest, o.offsetMs);
        }
        std::printf("%s: the click furthest from its place is off by %+.2f ms, the spread is %.2f ms\n", c.name, worst,
                    latest - earliest);
        for (size_t k = 0; k < onsets.size(); ++k) {
            ASSERT_TRUE(onsets[k].heard) << c.name << ", click " << k;
            EXPECT_LT(std::fabs(onsets[k].offsetMs), 5.0) << c.name << ", click " << k;
        }
        // The stretch's own delay is the same for every click.
        EXPECT_LT(latest - earliest, 1.0) << c.name;
    }
}

// The prepared pitcher hands over to the instance's own where the sample's prepared
// input ends, about a second into the note: a pure tone goes on there without a click.
TEST_P(SamplerGenStretch, APureToneHasNoClickWhereThePreparedInputEnds)
{
    for (const auto& [engineRate, reducedRate] : {std::pair {44100.0f, true}, std::pair {44100.0f, false}}) {
        ClickTrack::Track tone;
        tone.rate = engineRate;
        tone.period = 0.0;
        const auto x = ClickTrack::Make(tone);
        Load({x, x}, engineRate, reducedRate);
        // The prepared input in engine frames (the sample is at the engine's rate).
        const DSP::SimplePitcher& prepared = *pool.record.sample->GetPitcher();
        const double handOver = double(prepared.GetInputSupplied()) *
                                TarshPlusData::RateFactor(reducedRate, engineRate);
        ASSERT_GT(handOver, 0.8 * engineRate);
        auto player = Player();
        Start(*player, 60);
        const auto y = Play(*player, size_t(1.5 * engineRate));
        const size_t at = size_t(handOver);
        const double rise = ClickTrack::LocalRiseDb(y, tone.toneHz, engineRate, size_t(0.1 * engineRate), y.size(),
                                                    at - size_t(0.05 * engineRate), at + size_t(0.05 * engineRate));
        EXPECT_LT(rise, 6.0) << engineRate << (reducedRate ? " reduced" : "");
    }
}

// Eight notes started in one block on instances that played another sample before (their
// pitchers' rings hold other frames) sound bit for bit as on fresh instances: the part of
// the prepared state a starting note copies is all it reads, and at the reduced rate the
// filter that raises the pitcher's output holds nothing of the last note.
TEST_P(SamplerGenStretch, NotesStartedTogetherOnUsedInstancesSoundAsOnFreshOnes)
{
    constexpr uint8_t kChord[] = {48, 55, 60, 64, 67, 72, 76, 79};
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced rate" : "full rate");
        SamplerGenStretchPlayer before;
        before.Load(Sine(97.0, 1.5, 44100, 2), 44100.0f, reduced);
        ClickTrack::Track track;
        track.period = 0.05;
        const auto x = ClickTrack::Make(track);
        Load({x, x}, 44100.0f, reduced);

        std::vector<std::unique_ptr<SamplerGen>> fresh, used;
        for (const uint8_t note : kChord) {
            fresh.push_back(Player());
            auto other = before.Player();
            Start(*other, uint8_t(note + 5));
            Play(*other, 20000);
            used.push_back(pool.Player(rate));
            used.back()->SetTimeStretchInstance(other->GetTimeStretchInstance());
        }
        for (size_t i = 0; i < std::size(kChord); ++i) {
            Start(*fresh[i], kChord[i]);
            Start(*used[i], kChord[i]);
        }
        for (int chunk = 0; chunk < 600; ++chunk)
            for (size_t i = 0; i < std::size(kChord); ++i) {
                ASSERT_EQ(fresh[i]->Render(32), used[i]->Render(32));
                for (uint32_t ch = 0; ch < 2; ++ch) {
                    const float* a = fresh[i]->GetOutputChannel(ch);
                    const float* b = used[i]->GetOutputChannel(ch);
                    ASSERT_EQ(std::vector<float>(a, a + 32), std::vector<float>(b, b + 32))
                        << "note " << int(kChord[i]) << ", chunk " << chunk;
                }
            }
    }
}

TEST_P(SamplerGenStretch, AHeldNoteWaitsItsInstancesTurnResampledThenJoinsAsItWouldHaveThen)
{
    // Two players of the same sample: one switched into the stretch with an instance whose
    // turn is the third (3 x 352 frames, a staged join's length: its join begins at the 33rd
    // chunk of 32), one switched 33 chunks later with an instance whose turn is now. The
    // waiting note plays on resampled, then joins as the later switch joins: the same
    // output, chunk for chunk.
    constexpr uint32_t kChunk = 32, kTurn = 3, kDelay = 33, kSwitch = 40;
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced rate" : "full rate");
        SamplerGenStretchPlayer early, late;
        for (SamplerGenStretchPlayer* p : {&early, &late}) {
            p->Load(Sine(331.0, 1.5, 44100, 2), 44100.0f, reduced);
            p->pool.record.pitchMode = Sample::kPitchResample;
        }
        auto waiting = early.pool.Player(44100.0f);
        auto instance = early.Instance(44100.0f, reduced);
        instance->joinDelay = kTurn;
        waiting->SetTimeStretchInstance(instance);
        auto now = late.Player();
        Start(*waiting, 67);
        Start(*now, 67);
        for (uint32_t chunk = 0; chunk < kSwitch + kDelay + 200; ++chunk) {
            if (chunk == kSwitch)
                early.pool.record.pitchMode = Sample::kPitchVennicRT;
            if (chunk == kSwitch + kDelay)
                late.pool.record.pitchMode = Sample::kPitchVennicRT;
            ASSERT_EQ(waiting->Render(kChunk), now->Render(kChunk)) << chunk;
            for (uint32_t ch = 0; ch < 2; ++ch) {
                const float* a = waiting->GetOutputChannel(ch);
                const float* b = now->GetOutputChannel(ch);
                ASSERT_EQ(std::vector<float>(a, a + kChunk), std::vector<float>(b, b + kChunk)) << "chunk " << chunk;
            }
        }
        EXPECT_GT(Rms(now->GetOutputChannel(0), kChunk), 0.01) << "the stretched note sounds";
    }
}

TEST_P(SamplerGenStretch, AHeldNoteJoinsTheStretchAlikeInChunksThatDivideTheJoinsStages)
{
    // A note switched into the stretch joins in stages a fixed number of frames apart, the
    // note playing on resampled until the hand-over: in chunks of 1 and 16 frames it sounds
    // bit for bit as in chunks of 32 (a stage's frames), at ratios the resampling takes
    // exactly (1 and 2).
    constexpr uint32_t kSwitch = 4096, kFrames = kSwitch + 8192;
    for (const bool reduced : {false, true})
        for (const uint8_t key : {uint8_t(60), uint8_t(72)}) {
            SCOPED_TRACE(std::string(reduced ? "reduced rate" : "full rate") + ", key " + std::to_string(key));
            const auto render = [&](uint32_t chunk) {
                SamplerGenStretchPlayer p;
                p.Load(Sine(331.0, 1.5, 44100, 2), 44100.0f, reduced);
                p.pool.record.pitchMode = Sample::kPitchResample;
                auto player = p.Player();
                Start(*player, key);
                std::vector<float> y;
                for (uint32_t done = 0; done < kFrames; done += chunk) {
                    if (done == kSwitch)
                        p.pool.record.pitchMode = Sample::kPitchVennicRT;
                    const uint32_t n = player->Render(chunk);
                    for (uint32_t i = 0; i < chunk; ++i)
                        y.push_back(i < n ? player->GetOutputChannel(0)[i] : 0.0f);
                }
                return y;
            };
            const std::vector<float> reference = render(32);
            EXPECT_GT(Rms(reference.data() + kFrames - 2048, 2048), 0.01) << "the stretched note sounds";
            for (const uint32_t chunk : {1u, 16u}) {
                const std::vector<float> y = render(chunk);
                ASSERT_EQ(y.size(), reference.size());
                size_t first = 0;
                while (first < y.size() && y[first] == reference[first])
                    ++first;
                EXPECT_EQ(first, y.size()) << "chunks of " << chunk << " part from chunks of 32 at frame " << first;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Plans, SamplerGenStretch, ::testing::Values(Kind::Estimated, Kind::Measured),
                         [](const auto& info) { return FftPlanKinds::Name(info.param); });

} // namespace
