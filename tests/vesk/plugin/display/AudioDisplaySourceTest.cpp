/*
 * Checks the two sources a display's calculator reads audio from. AudioDisplayMemorySource serves
 * caller-owned buffers, which may be placed inside a longer source that is otherwise silent;
 * AudioDisplayEditListSource reads a clip through a reader of its own. Both keep a position that
 * reads start from and move on. They differ at the end: the memory source pads with silence and
 * succeeds, while the clip source hands out what there is and fails. Each must also keep what it
 * reads from alive until it is destroyed.
 */
#include "vesk/display/AudioDisplayEditListSource.h"
#include "vesk/display/AudioDisplayMemorySource.h"

#include "zoriduz/audio/decode/FileType.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using UI::AudioDisplayEditListSource;
using UI::AudioDisplayMemorySource;

// Two channels whose frame i holds (1 + i, -1 - i): no buffer frame reads as silence.
struct StereoBuffers {
    std::vector<float> left, right;
    // These point into the vectors beside them, so a copy of the struct would still point at the
    // original's samples.
    const float* channels[2];

    explicit StereoBuffers(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            left.push_back(1.0f + i);
            right.push_back(-1.0f - i);
        }
        // Taken only after the loop, because push_back may move the vector's storage.
        channels[0] = left.data();
        channels[1] = right.data();
    }
};

TEST(AudioDisplayMemorySourceTest, LengthZeroMeansTheBuffers)
{
    StereoBuffers buffers(20);
    // The last two arguments are the buffers' start within the source and the source's length.
    AudioDisplayMemorySource source("Extracted Waveform Source", 48000.0f, 2, 20, buffers.channels, 0, 0);
    EXPECT_EQ(source.GetLength(), 20u);
    EXPECT_EQ(source.GetNumChannels(), 2u);
    EXPECT_EQ(source.GetSampleRate(), 48000.0f);
    EXPECT_EQ(source.GetPosition(), 0u);
}

TEST(AudioDisplayMemorySourceTest, TheGeneralReadPlacesTheBuffersInSilence)
{
    StereoBuffers buffers(20);
    AudioDisplayMemorySource source("s", 44100.0f, 2, 20, buffers.channels, 50, 1000);

    // The 7s show that silence is written out as zeros and not merely left alone.
    std::vector<float> out(200, 7.0f);
    ASSERT_TRUE(source.ReadInterleaved(100, out.data()));
    for (int frame = 0; frame < 100; ++frame) {
        const bool inside = frame >= 50 && frame < 70;
        EXPECT_EQ(out[2 * frame], inside ? 1.0f + (frame - 50) : 0.0f) << frame;
        EXPECT_EQ(out[2 * frame + 1], inside ? -1.0f - (frame - 50) : 0.0f) << frame;
    }
    // The read ran off the buffers' end: the position stops there.
    EXPECT_EQ(source.GetPosition(), 70u);

    std::fill(out.begin(), out.end(), 7.0f);
    // This read starts at 70, wholly in the silence, so all 100 frames count and the position
    // becomes 170.
    ASSERT_TRUE(source.ReadInterleaved(100, out.data()));
    EXPECT_EQ(out, std::vector<float>(200, 0.0f));
    EXPECT_EQ(source.GetPosition(), 170u);

    // From inside the buffers: the rest of them, then silence.
    source.SetPosition(65);
    std::fill(out.begin(), out.end(), 7.0f);
    // Frame 65 is buffer frame 65 - 50 = 15, which holds 16. Five frames remain up to 20, and the
    // position stops at 70 although ten frames were handed out.
    ASSERT_TRUE(source.ReadInterleaved(10, out.data()));
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 20),
              (std::vector<float> {16, -16, 17, -17, 18, -18, 19, -19, 20, -20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(source.GetPosition(), 70u);

    // Nothing asked, nothing done.
    std::fill(out.begin(), out.end(), 7.0f);
    EXPECT_TRUE(source.ReadInterleaved(0, out.data()));
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(source.GetPosition(), 70u);
}

// The three reads that serve only buffers holding the whole source, each as
// frames of (left, right) values.
struct WholeRead {
    const char* name;
    std::function<bool(AudioDisplayMemorySource&, uint32_t, std::vector<double>&)> read;
};

// A planar read into channels of T, handed out as frames.
template <typename T> bool ReadPlanarFrames(AudioDisplayMemorySource& s, uint32_t count, std::vector<double>& out)
{
    // The 7s are copied to out even when the read is refused, which is how a test sees that the
    // channels were left alone.
    std::vector<T> l(count, T {7}), r(count, T {7});
    // The pointer type picks the overload of Read, so one template covers both float and double.
    T* planes[] = {l.data(), r.data()};
    const bool ok = s.Read(count, planes);
    out.clear();
    for (uint32_t i = 0; i < count; ++i)
        out.insert(out.end(), {static_cast<double>(l[i]), static_cast<double>(r[i])});
    return ok;
}

const WholeRead kWholeReads[] = {
    {"planar float", ReadPlanarFrames<float>},
    {"planar double", ReadPlanarFrames<double>},
    {"interleaved double",
     [](AudioDisplayMemorySource& s, uint32_t count, std::vector<double>& out) {
         out.assign(2 * count, 7.0);
         return s.ReadInterleaved(count, out.data());
     }},
};

TEST(AudioDisplayMemorySourceTest, WholeBufferReadsPadPastTheEndAndRefuseAPart)
{
    StereoBuffers buffers(10);
    for (const auto& variant : kWholeReads) {
        SCOPED_TRACE(variant.name);
        // Start 0 and a length equal to the 10 buffer frames make the buffers the whole source,
        // which these reads require.
        AudioDisplayMemorySource whole("s", 44100.0f, 2, 10, buffers.channels, 0, 10);
        whole.SetPosition(6);
        std::vector<double> out;
        ASSERT_TRUE(variant.read(whole, 8, out));
        EXPECT_EQ(out, (std::vector<double> {7, -7, 8, -8, 9, -9, 10, -10, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Unlike the interleaved float read, the position counts the padding too: 6 + 8 = 14, past
        // the length of 10.
        EXPECT_EQ(whole.GetPosition(), 14u);

        // Buffers that start later, or a source longer than them: refused, nothing touched.
        AudioDisplayMemorySource placed("s", 44100.0f, 2, 10, buffers.channels, 50, 100);
        AudioDisplayMemorySource longer("s", 44100.0f, 2, 10, buffers.channels, 0, 100);
        for (AudioDisplayMemorySource* part : {&placed, &longer}) {
            part->SetPosition(3);
            EXPECT_FALSE(variant.read(*part, 4, out));
            EXPECT_EQ(out, std::vector<double>(8, 7.0));
            EXPECT_EQ(part->GetPosition(), 3u);
        }
    }
}

TEST(AudioDisplayMemorySourceTest, HoldsWhatKeepsItsBuffersAlive)
{
    auto owner = std::make_shared<StereoBuffers>(20);
    std::weak_ptr<StereoBuffers> watch = owner;
    // The last argument is a shared pointer that the source keeps. It holds the struct, and with
    // it the vectors and the channel array.
    auto source = std::make_unique<AudioDisplayMemorySource>("s", 44100.0f, 2, 20, owner->channels, 0, 0, owner);
    owner.reset();
    ASSERT_FALSE(watch.expired());

    // The buffers' owner let go; the source still reads them (ASan watches).
    std::vector<float> out(40);
    ASSERT_TRUE(source->ReadInterleaved(20, out.data()));
    // Index 38 is the left sample of frame 19, the last one, which holds 1 + 19.
    EXPECT_EQ(out[38], 20.0f);
    source.reset();
    EXPECT_TRUE(watch.expired());
}

// A stereo 16-bit WAV at 22050 Hz whose frame i holds (i, -i) / 32768.
struct EditListSourceFixture : ::testing::Test {
    // A fixture member outlives the clips and sources that are local to the test bodies.
    FileTestSupport::ScratchFolder folder;
    static constexpr int kFrames = 300;

    // Dividing by a power of two is exact in float, so the tests can compare samples with
    // EXPECT_EQ.
    static float Left(int frame) { return static_cast<float>(frame) / 32768.0f; }

    std::shared_ptr<Velmar::Clip> MakeClip()
    {
        SampleBytes::Bytes data;
        // The cast to uint16_t gives the two's complement bit pattern of a negative sample: -1
        // becomes 0xFFFF.
        for (int i = 0; i < kFrames; ++i)
            data.Le(static_cast<uint16_t>(i), 2).Le(static_cast<uint16_t>(-i), 2);
        const auto wav = SampleBytes::Riff(
            SampleBytes::Bytes {}.RiffChunk("fmt ", SampleBytes::WavFormat(1, 2, 22050, 16)).RiffChunk("data", data));
        std::filesystem::create_directories(folder.Get() / "temp");
        Util::OperationStatus status {String("Creating Velmar clip")};
        auto clip = std::make_shared<Velmar::Clip>(&status, checked_value<uint32_t>(),
                                                   SampleBytes::Write(folder, "a.wav", wav), folder.Str("temp"),
                                                   Velmar::Decode::Wav, 0, std::vector<uint32_t> {});
        // An ASSERT needs a function returning void, so a failed clip is recorded here and still
        // returned to the test.
        EXPECT_FALSE(status.failed) << status.message.CStr();
        return clip;
    }

    std::unique_ptr<AudioDisplayEditListSource> MakeSource(std::shared_ptr<Velmar::Clip> clip)
    {
        // The reader is made before the clip is moved from, since the pointer is null afterwards.
        auto reader = clip->CreateReader(0);
        return std::make_unique<AudioDisplayEditListSource>("Captured Data Source", std::move(clip), std::move(reader));
    }
};

TEST_F(EditListSourceFixture, ReadsTheClipThroughItsOwnReader)
{
    auto source = MakeSource(MakeClip());
    EXPECT_EQ(source->GetSampleRate(), 22050.0f);
    EXPECT_EQ(source->GetNumChannels(), 2u);
    EXPECT_EQ(source->GetLength(), uint64_t {kFrames});

    source->SetPosition(100);
    EXPECT_EQ(source->GetPosition(), 100u);
    std::vector<float> interleaved(2 * 50);
    // Frames 100 to 149 are read, so index 98, the left sample of the 50th frame, is frame 149.
    // The planar read below carries on at 150.
    ASSERT_TRUE(source->ReadInterleaved(50, interleaved.data()));
    EXPECT_EQ(interleaved[0], Left(100));
    EXPECT_EQ(interleaved[1], -Left(100));
    EXPECT_EQ(interleaved[98], Left(149));
    EXPECT_EQ(source->GetPosition(), 150u);

    std::vector<double> l(50), r(50);
    double* planes[] = {l.data(), r.data()};
    ASSERT_TRUE(source->Read(50, planes));
    EXPECT_EQ(l[0], Left(150));
    EXPECT_EQ(r[49], -Left(199));
}

TEST_F(EditListSourceFixture, AShortReadFailsButHandsOutWhatItRead)
{
    auto source = MakeSource(MakeClip());

    source->SetPosition(kFrames - 20);
    std::vector<float> interleaved(2 * 50);
    // Only 20 of the 50 frames exist. The last of them lands at index 38, and the position stays
    // at the end, 300.
    EXPECT_FALSE(source->ReadInterleaved(50, interleaved.data()));
    EXPECT_EQ(interleaved[38], Left(kFrames - 1));
    EXPECT_EQ(source->GetPosition(), uint64_t {kFrames});

    // Planar: the 20 frames there are reach the channels, the rest stays as it was.
    for (bool asDouble : {false, true}) {
        SCOPED_TRACE(asDouble ? "double" : "float");
        // Set again for each pass, because the read before left the position at the end.
        source->SetPosition(kFrames - 20);
        std::vector<double> left(50, 7.0), right(50, 7.0);
        bool ok;
        if (asDouble) {
            double* planes[] = {left.data(), right.data()};
            ok = source->Read(50, planes);
        } else {
            std::vector<float> l(50, 7.0f), r(50, 7.0f);
            float* planes[] = {l.data(), r.data()};
            ok = source->Read(50, planes);
            // The float results are widened, which is exact, so that both passes share the checks
            // below.
            left.assign(l.begin(), l.end());
            right.assign(r.begin(), r.end());
        }
        EXPECT_FALSE(ok);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(left[i], Left(kFrames - 20 + i)) << i;
            EXPECT_EQ(right[i], -Left(kFrames - 20 + i)) << i;
        }
        // Index 20 is the first frame past the clip's end and keeps its fill value, so a caller
        // must not take it for silence.
        EXPECT_EQ(left[20], 7.0);
    }
}

TEST_F(EditListSourceFixture, HoldsItsClipSharedAndLetsItGoCleanly)
{
    auto clip = MakeClip();
    std::weak_ptr<Velmar::Clip> watch = clip;
    // Moving the clip in leaves the test with only the weak pointer, so the source alone decides
    // how long the clip lives.
    auto source = MakeSource(std::move(clip));
    ASSERT_FALSE(watch.expired());

    // The pool replaced the clip; the calculator's source still reads it.
    std::vector<float> out(2 * 10);
    ASSERT_TRUE(source->ReadInterleaved(10, out.data()));
    EXPECT_EQ(out[18], Left(9));

    // The source's reader unregisters before the last owner of the clip goes (ASan watches).
    source.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
