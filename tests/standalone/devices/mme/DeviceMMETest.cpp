// Test labels: jack
#include "standalone/devices/mme/DeviceMME.h"
#include "standalone/devices/mme/DriverBridgeMME.h"

#include "standalone/devices/JackServer.h"
#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace Velmar;
using namespace Velmar::DriverBridge;
using Platform::Audio::PcmWidth;
using TestSupport::WaitFor;
using Velmar::DriverBridge::MME::DeviceMME;
using Velmar::DriverBridge::MME::DriverBridgeMME;

namespace {

// The process id in the name keeps test processes that run at the same time from sharing files.
// Without VESK_TEST_TMP the files go to /tmp.
std::string TempPath(const char* leaf)
{
    const char* root = std::getenv("VESK_TEST_TMP");
    return std::string(root ? root : "/tmp") + "/mme-" + std::to_string(getpid()) + "-" + leaf;
}

// The program's own sound configuration, in place before the library first reads one:
// the default device discards, "tape" records the raw bytes played into a file.
const std::string kTapeFile = TempPath("tape.raw");
// Runs during static initialisation, after kTapeFile above it, whose path is written into the
// configuration. The hint's description is the name under which the device list later shows the
// tape.
const bool kConfigured = [] {
    const std::string path = TempPath("asoundrc");
    std::ofstream(path) << "pcm.!default { type null }\n"
                           "pcm.sink { type null }\n"
                           "pcm.tape { type file slave.pcm \"sink\" file \""
                        << kTapeFile << "\" format \"raw\" hint { show on description \"Tape\" } }\n";
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    return true;
}();

// Frame n of channel c: exact in every width.
float Sample(uint64_t n, uint32_t c)
{
    // The remainder is made signed before 256 is taken off, since an unsigned value would wrap.
    // Results run from -0.5 to 255 / 512. Channels differ by one step and successive frames by
    // three, so a swapped channel or a slipped frame changes the value; frame 1 of channel 1 is (4
    // - 256) / 512 = -0.4921875.
    return static_cast<float>(static_cast<int>((n * 3 + c) % 512) - 256) / 512.0f;
}

// The processing thread writes the counters while the test polls them, hence the atomics. The
// plain outputs field is how many channels the callback fills, so it must not exceed the number of
// opened outputs.
struct Recorder {
    virtual ~Recorder() = default;
    std::atomic<uint64_t> frames {0};
    std::atomic<uint32_t> firsts {0};
    std::atomic<uint64_t> blocks {0};
    uint32_t outputs = 2;

    static int Callback(void* user, uint32_t frames, float**, float** outputs, uint32_t, bool first)
    {
        auto* self = static_cast<Recorder*>(user);
        // The running frame total is the index of this block's first frame, so the pattern goes on
        // without a break from block to block.
        const uint64_t start = self->frames.load();
        for (uint32_t c = 0; c < self->outputs; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                outputs[c][i] = Sample(start + i, c);
        self->frames = start + frames;
        if (first)
            ++self->firsts;
        // Counted last: a test that sees the new block count also sees the frames and firsts that
        // belong to it.
        ++self->blocks;
        return 0;
    }
};

// Streams that refuse widths, run dry, overrun or vanish on the write or read asked.
class FaultyStream : public Platform::Audio::PcmStream {
public:
    // The counter belongs to the backend and is shared by the streams it opens, so reads and
    // writes are numbered in one sequence. The stream keeps only a pointer to it, so the backend
    // has to outlive the stream.
    FaultyStream(std::atomic<int>* writes, int failAt, int failure)
        : writes_(writes), failAt_(failAt), failure_(failure)
    {
    }
    long Write(const void*, uint32_t frames) override
    {
        // Counting happens before the comparison, so failAt is 1-based. Just that one call returns
        // the failure; later calls succeed again, which lets a test watch the recovery.
        return ++*writes_ == failAt_ ? long {failure_} : long {frames};
    }
    long Read(void*, uint32_t frames) override { return ++*writes_ == failAt_ ? long {failure_} : long {frames}; }
    // Reports ready at once, so nothing paces the processing thread and the tests reach their
    // block counts quickly.
    int Wait(int) override { return 1; }
    int Prepare() override { return 0; }
    int Start() override { return 0; }
    void Drop() override {}
    // The queue always looks played out, so a requested stop has nothing left to wait for.
    long Queued() override { return 0; }

private:
    std::atomic<int>* writes_;
    int failAt_;
    int failure_;
};

class FaultyBackend : public Platform::Audio::PcmBackend {
public:
    std::vector<Platform::Audio::PcmHint> ListDevices() override { return {}; }
    std::unique_ptr<Platform::Audio::PcmStream> Open(const std::string&, bool, uint32_t, uint32_t rate, PcmWidth width,
                                                     uint32_t, uint32_t, int& error) override
    {
        // Relies on the widths being numbered in the order S32, S24, S16. With refusedWidths at 1,
        // S32 is refused and S24 is the first to pass; at 3 nothing passes. A rate other than
        // acceptedRate is refused at every width.
        if (static_cast<int>(width) < refusedWidths || rate != acceptedRate) {
            error = -EINVAL;
            return nullptr;
        }
        error = 0;
        return std::make_unique<FaultyStream>(&calls, failAt, failure);
    }

    int refusedWidths = 0; // S32, S24, S16 in that order are refused up to this many
    uint32_t acceptedRate = 48000;
    // The call count never reaches -1, so by default no call fails.
    int failAt = -1;
    int failure = 0;
    std::atomic<int> calls {0};
};

uint32_t OpenOn(Device& device, Recorder& recorder, std::vector<uint32_t> inputs = {},
                std::vector<uint32_t> outputs = {0, 1}, checked_value<uint32_t> buffers = 8u, String* error = nullptr)
{
    // Open takes the error string by reference, so callers that pass none still need one to be
    // filled.
    String ignored;
    // Asks for 48000 with 44100 as the first alternative, so a backend that takes only 44100 still
    // opens.
    return device.Open(&Recorder::Callback, &recorder, 48000.0f, 44100.0f, {}, inputs, outputs, 64u, buffers, buffers,
                       error ? *error : ignored);
}

} // namespace

TEST(DeviceMMETest, ListsTheDefaultsAndEveryHintedDevice)
{
    ASSERT_TRUE(kConfigured);
    DriverBridgeMME bridge;
    const std::vector<AudioDeviceInfo> devices = bridge.EnumerateDevices();
    ASSERT_GE(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Default Output Device");
    // The default entries carry index -1, while the hinted devices count from 0.
    EXPECT_EQ(devices[0].deviceIndex, -1);
    EXPECT_TRUE(devices[0].isDefault);
    EXPECT_EQ(devices[1].name, "Tape");
    EXPECT_EQ(devices[1].deviceIndex, 0);
    // The channel count may be unset. The fallback 9 makes an unset count fail here, where only a
    // known zero is right.
    EXPECT_EQ(devices[1].inputChannels.ValueOr(9), 0u);
    // Found by name, so the test does not depend on how many entries stand before it.
    const auto input = std::find_if(devices.begin(), devices.end(),
                                    [](const AudioDeviceInfo& d) { return d.name == "Default Input Device"; });
    ASSERT_NE(input, devices.end());
    EXPECT_EQ(input->deviceIndex, -1);
}

TEST(DeviceMMETest, OpenResults)
{
    auto backend = std::make_shared<FaultyBackend>();
    Recorder recorder;
    {
        DeviceMME device("", "out", backend);
        EXPECT_EQ(OpenOn(device, recorder, {}, {}), NothingToOpen);
        DeviceMME unset("", "", backend);
        // Outputs are asked for, but the device has no name for either direction, which gives the
        // same answer as asking for no channels.
        EXPECT_EQ(OpenOn(unset, recorder), NothingToOpen);
        EXPECT_EQ(OpenOn(device, recorder, {}, {0, 1}, 0u), BufferSetupFailed);
        // The same object opens after two refusals, so a failed Open must leave nothing behind
        // that blocks the next one.
        ASSERT_EQ(OpenOn(device, recorder), Success);
        EXPECT_EQ(OpenOn(device, recorder), NotClosed);
        EXPECT_EQ(device.GetSampleRate(), 48000.0f);
    }
    backend->refusedWidths = 3;
    DeviceMME refused("in", "out", backend);
    String error;
    EXPECT_EQ(OpenOn(refused, recorder, {}, {0, 1}, 8u, &error), OpenFailed);
    // The backend reports -EINVAL, and the message shows it as a positive number: 22 is 0x16.
    EXPECT_EQ(error, "Output MMRESULT=0x16") << "EINVAL's number";
    // Both directions would fail here, and the input's error is the one reported.
    EXPECT_EQ(OpenOn(refused, recorder, {0}, {0, 1}, 8u, &error), OpenFailed);
    EXPECT_EQ(error, "Input MMRESULT=0x16");
    DeviceMME fromDefault("default", "out", backend);
    // The backend is shared by the devices in this test, so the widths must be accepted again
    // before the rate alone can be tested.
    backend->refusedWidths = 0;
    backend->acceptedRate = 44100;
    ASSERT_EQ(OpenOn(fromDefault, recorder, {0}, {0, 1}), Success) << "the first alternative is taken";
    EXPECT_EQ(fromDefault.GetSampleRate(), 44100.0f);
}

TEST(DeviceMMETest, NarrowerWidthsAreTriedInTurn)
{
    for (int refused : {0, 1, 2}) {
        auto backend = std::make_shared<FaultyBackend>();
        backend->refusedWidths = refused;
        Recorder recorder;
        DeviceMME device("", "out", backend);
        ASSERT_EQ(OpenOn(device, recorder), Success);
        // S32 takes four bytes, S24 three and S16 two, so each refused width costs one byte: with
        // two refused, 4 - 2 = 2.
        EXPECT_EQ(device.GetOutputSampleBytes(), 4u - refused);
    }
}

// The file holds exactly the samples played, in order, at the opened width.
TEST(DeviceMMETest, TheTapeHoldsExactlyWhatWasPlayed)
{
    ASSERT_TRUE(kConfigured);
    // A tape left from an earlier run would spoil the comparison, which starts at frame 0.
    std::remove(kTapeFile.c_str());
    DriverBridgeMME bridge;
    bridge.EnumerateDevices();
    // Output index 0 is the entry listed as Tape; the empty selector leaves the input side without
    // a device.
    auto device = bridge.CreateDevice(DeviceSelector(), 0u);
    Recorder recorder;
    ASSERT_EQ(OpenOn(*device, recorder), Success);
    ASSERT_EQ(device->Start(), Success);
    ASSERT_TRUE(WaitFor([&] { return recorder.blocks.load() >= 40; }));
    device->Stop();
    // Closing comes before the file is opened for reading, so nothing is still being written to
    // it.
    device->Close();
    EXPECT_EQ(device->GetState(), Closed);
    EXPECT_EQ(recorder.firsts.load(), 1u);

    std::ifstream tape(kTapeFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(tape)), std::istreambuf_iterator<char>());
    // Two channels of four bytes each, as S32 is the first width tried.
    const size_t frameBytes = 2 * 4;
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % frameBytes, 0u);
    // Blocks rendered but not yet played when the device stops may be missing from the tape, so
    // fewer frames than rendered are fine, but never more.
    ASSERT_LE(bytes.size() / frameBytes, recorder.frames.load());
    for (size_t n = 0; n < bytes.size() / frameBytes; ++n)
        for (uint32_t c = 0; c < 2; ++c) {
            int32_t value;
            std::memcpy(&value, bytes.data() + n * frameBytes + c * 4, 4);
            // Full scale is 2^31, so frame 0 of channel 0, which is -0.5, must read -1073741824.
            // Doubles hold both sides exactly, where a float could round a wrong 32-bit value into
            // a match.
            ASSERT_EQ(static_cast<double>(value), static_cast<double>(Sample(n, c)) * 2147483648.0) << n;
        }
}

TEST(DeviceMMETest, DryOutputOverrunAndAVanishedDevice)
{
    struct Case {
        const char* what;
        bool input;
        // With an input open, reads and writes share the numbering, so the overrun case needs a
        // number that falls on a read. Landing on a write would count as a dry output and change
        // the expected number of first blocks.
        int failAt;
        int failure;
        bool gone;
    } cases[] = {
        // The combined first write (8 / 4 + 1 = 3 blocks) is call 1.
        {"output ran dry", false, 3, -EPIPE, false},
        {"input overran", true, 5, -EPIPE, false},
        {"device removed", false, 4, -ENODEV, true},
    };
    for (const Case& c : cases) {
        auto backend = std::make_shared<FaultyBackend>();
        backend->failAt = c.failAt;
        backend->failure = c.failure;
        Recorder recorder;
        DeviceMME device(c.input ? "in" : "", "out", backend);
        ASSERT_EQ(OpenOn(device, recorder, c.input ? std::vector<uint32_t> {0} : std::vector<uint32_t> {}), Success);
        ASSERT_EQ(device.Start(), Success);
        if (c.gone) {
            EXPECT_TRUE(WaitFor([&] { return !device.GetFailure().IsNull(); })) << c.what;
            // Taken once the failure is visible and compared after Stop, so a callback in between
            // would be noticed.
            const uint64_t blocks = recorder.blocks.load();
            device.Stop();
            EXPECT_EQ(recorder.blocks.load(), blocks) << "no callback after the device went away";
        } else {
            // More than 20 blocks is well past the failing call, so the recovery is over before
            // the dropout count is checked.
            EXPECT_TRUE(WaitFor([&] { return recorder.blocks.load() > 20; })) << c.what;
            EXPECT_EQ(device.GetDropoutCount(), 1u) << c.what;
            EXPECT_TRUE(device.GetFailure().IsNull()) << c.what;
            // A dry output restarts the time stamps: a second first block.
            EXPECT_EQ(recorder.firsts.load(), c.input ? 1u : 2u) << c.what;
            device.Stop();
        }
        // Holds for the vanished device too: Stop leads back to Open, not to Closed.
        EXPECT_EQ(device.GetState(), DeviceState::Open) << c.what;
    }
}

TEST(DeviceMMETest, RequestStopEndsOnceTheQueueHasPlayed)
{
    auto backend = std::make_shared<FaultyBackend>();
    Recorder recorder;
    DeviceMME device("", "out", backend);
    ASSERT_EQ(OpenOn(device, recorder), Success);
    ASSERT_EQ(device.Start(), Success);
    ASSERT_TRUE(WaitFor([&] { return recorder.blocks.load() > 4; }));
    // Does not wait for the end, so the state is polled afterwards.
    device.RequestStop();
    ASSERT_TRUE(WaitFor([&] { return device.GetState() == DeviceState::Open; }));
    // Taken after the stop as the base for the restart check; without it the blocks of the first
    // run would already satisfy the wait.
    const uint64_t blocks = recorder.blocks.load();
    EXPECT_EQ(device.Start(), Success);
    EXPECT_TRUE(WaitFor([&] { return recorder.blocks.load() > blocks + 4; })) << "starts again after a stop";
}

namespace {

// Counts what the processing thread does between one callback and the next: the
// device's whole block path (conversion, write, wait, try-lock, read). A stretch
// counts only once the next callback has closed it, so the thread's own end is not.
struct ProbedRecorder : Recorder {
    std::atomic<int> allocations {0};
    std::atomic<int> locks {0};
    std::atomic<int> tries {0};

    static int Callback(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t stamp, bool first)
    {
        auto* self = static_cast<ProbedRecorder*>(user);
        // Counting pauses here so that the recorder's own work is not charged to the device.
        RealTimeProbe::tCounting = false;
        // The first callback has no earlier one, so there is no stretch to add and it only
        // switches counting on. The check must come before Recorder::Callback, which raises the
        // block count.
        if (self->blocks.load() > 0) {
            self->allocations += RealTimeProbe::gAllocations.exchange(0);
            self->locks += RealTimeProbe::gBlockingLocks.exchange(0);
            self->tries += RealTimeProbe::gTriedCount;
        }
        // Cleared in every callback, so each stretch adds only its own tries.
        RealTimeProbe::gTriedCount = 0;
        Recorder::Callback(user, frames, inputs, outputs, stamp, first);
        // Switched on last, just before control returns to the device.
        RealTimeProbe::tCounting = true;
        return 0;
    }
};

} // namespace

TEST(DeviceMMETest, TheBlockPathAllocatesNothingAndOnlyTriesTheLock)
{
    auto backend = std::make_shared<FaultyBackend>();
    ProbedRecorder recorder;
    DeviceMME device("in", "out", backend);
    String error;
    // Opened directly because OpenOn always passes Recorder's callback. Input and output are both
    // open, so the read side of the block path is measured as well.
    ASSERT_EQ(device.Open(&ProbedRecorder::Callback, &recorder, 48000.0f, {}, {}, {0}, {0, 1}, 64u, 8u, 8u, error),
              Success);
    ASSERT_EQ(device.Start(), Success);
    ASSERT_TRUE(WaitFor([&] { return recorder.blocks.load() > 50; }));
    device.Stop();
    EXPECT_EQ(recorder.allocations.load(), 0);
    EXPECT_EQ(recorder.locks.load(), 0);
    // Also shows that the probe was really counting, since the two zeros above would hold just as
    // well if it were not.
    EXPECT_GT(recorder.tries.load(), 0) << "the device lock is tried once per block";
}
