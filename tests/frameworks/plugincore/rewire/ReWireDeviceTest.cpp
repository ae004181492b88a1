/*
 * Plays the mixer against a ReWire device whose panel side is a loopback backend, so both ends of
 * the conversation can be inspected in one process. Drive fills the raw input and output records,
 * runs one audio block and hands back the event records the device appended. Messages posted on
 * the panel travel the other way round: a block or an idle call reads them, and a later block
 * turns them into mixer events. The export functions share one device slot, while the message
 * tests build a device of their own through Connected. Time comes from a global fake clock, which
 * decides when an idle call may serve the panel.
 */
#include "plugincore/rewire/ReWireDevice.h"

#include "frameworks/plugincore/TestDefinition.h"

#include "platform/rewire/LoopbackPanel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace RW = Platform::ReWire;
using Message = RW::LoopbackPanel::Message;

// Copies the bytes rather than casting the pointer, because a field may sit at an offset that is
// misaligned for T. T also fixes how many bytes are read, so callers name the exact width of the
// field.
template <typename T> T Read(const uint8_t* record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// T is deduced from the argument, so the argument's type decides how many bytes are overwritten.
// That is why callers spell out int32_t(44100) or uint32_t(0).
template <typename T> void Write(uint8_t* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Lays out a 24-byte message: type at 0, first value at 4 with its validity byte at 8, second
// value at 12 with its validity byte at 16, then a flag at 20 and its validity byte at 21. The
// bytes between stay zero.
Message PanelMessage(int32_t type, int32_t value1, bool valid1, int32_t value2 = 0, bool valid2 = false,
                     uint8_t flag = 0, bool flagValid = false)
{
    Message m(24, 0);
    Write(m.data(), 0, type);
    Write(m.data(), 4, value1);
    m[8] = valid1;
    Write(m.data(), 12, value2);
    m[16] = valid2;
    m[20] = flag;
    m[21] = flagValid;
    return m;
}

// FakeClock has no object to read from, so the time lives here and outlasts each test; SetUp puts
// it back to 5000.
uint64_t gNow = 0;
uint64_t FakeClock()
{
    return gNow;
}

// A mixer's side of one device: its records and a panel behind the loopback backend.
class ReWireDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RW::SetBackend(&panel);
        Write(open, 8, int32_t(44100));
        // The record holds the raw address of the event buffer, so the vector must not be resized
        // afterwards. It has room for eight events of 24 bytes.
        Write(out.data(), ReWire::Records::kEventPointer, events.data());
        gNow = 5000;
    }
    void TearDown() override
    {
        // Closes while the panel is still the backend; the panel itself is a member and goes away
        // only after TearDown.
        ReWire::Exports::CloseDevice();
        RW::SetBackend(nullptr);
    }

    // One audio block at the tempo and play position; the request events it appended.
    std::vector<std::vector<uint8_t>> Drive(ReWire::ReWireDevice& device, uint32_t tempo, int32_t ticks)
    {
        Write(in.data(), ReWire::Records::kTempo, tempo);
        Write(in.data(), ReWire::Records::kPlayPosition, ticks);
        // Starting from zero makes the count read back below cover this block alone.
        Write(out.data(), ReWire::Records::kEventCount, uint32_t(0));
        device.DriveAudio(in.data(), out.data());
        // Events are copied out because the next block writes into the same buffer. Event i
        // occupies bytes i * 24 up to (i + 1) * 24.
        std::vector<std::vector<uint8_t>> appended;
        const auto count = Read<uint32_t>(out.data(), ReWire::Records::kEventCount);
        for (uint32_t i = 0; i < count; ++i)
            appended.emplace_back(events.begin() + i * 24, events.begin() + (i + 1) * 24);
        return appended;
    }

    // The order matters: the device is opened first, the panel connects after that, and the idle
    // call lets the device notice it and reach state 0.
    std::unique_ptr<ReWire::ReWireDevice> Connected()
    {
        auto device = std::make_unique<ReWire::ReWireDevice>(definition, &FakeClock);
        EXPECT_EQ(device->Open(open), RW::kSuccess);
        panel.SetConnected(true);
        device->Idle();
        EXPECT_EQ(device->GetState(), 0);
        return device;
    }

    TestDefinition definition;
    RW::LoopbackPanel panel;
    uint8_t open[16] = {};
    std::vector<uint8_t> in = std::vector<uint8_t>(1100, 0);
    std::vector<uint8_t> out = std::vector<uint8_t>(64, 0);
    std::vector<uint8_t> events = std::vector<uint8_t>(24 * 8, 0);
};

TEST_F(ReWireDeviceTest, ExportsAnswerWithAndWithoutADevice)
{
    using namespace ReWire::Exports;
    // Closing with nothing open has to be harmless; TearDown does the same after tests that never
    // use the exports.
    CloseDevice();
    EXPECT_EQ(QuitPanelApp(), 1);
    EXPECT_EQ(LaunchPanelApp(), 202);
    EXPECT_TRUE(IsCloseOK());
    EXPECT_FALSE(IsPanelAppLaunched());
    Idle();
    DriveAudio(in.data(), out.data());

    EXPECT_EQ(OpenDevice(definition, open), RW::kSuccess);
    EXPECT_EQ(panel.GetOpenVersion(), ReWire::kDeviceVersion);
    // One device at a time: a second open answers 4 and leaves the first in place.
    EXPECT_EQ(OpenDevice(definition, open), 4);
    EXPECT_EQ(LaunchPanelApp(), 1);
    EXPECT_EQ(QuitPanelApp(), 666) << "no panel";
    panel.SetConnected(true);
    EXPECT_TRUE(IsPanelAppLaunched());
    EXPECT_EQ(QuitPanelApp(), 666) << "with a panel";
    CloseDevice();
    EXPECT_FALSE(panel.HasChannel());
    EXPECT_EQ(panel.GetOpenCount(), 0);
}

TEST_F(ReWireDeviceTest, WithoutAReWireLibraryTheMixerHearsWhy)
{
    RW::SetBackend(nullptr);
    EXPECT_EQ(ReWire::Exports::OpenDevice(definition, open), RW::kNoLibrary);
    // The device stays until the mixer closes it.
    EXPECT_EQ(ReWire::Exports::OpenDevice(definition, open), 4);
    EXPECT_TRUE(ReWire::Exports::IsCloseOK());
    ReWire::Exports::Idle();
    EXPECT_FALSE(ReWire::Exports::IsPanelAppLaunched());
}

TEST_F(ReWireDeviceTest, DeviceInformationOfAnEmptyDevice)
{
    // The 0xCC fill tells bytes the call wrote from bytes it left alone, such as the first four
    // and the channel names.
    std::vector<uint8_t> info(ReWire::Records::kDeviceInfoBytes, 0xCC);
    EXPECT_EQ(ReWire::Exports::GetDeviceInfo(definition, info.data()), 2);
    EXPECT_EQ(Read<uint32_t>(info.data(), 0), 0xCCCCCCCCu);
    EXPECT_EQ(info[4], 0);
    EXPECT_EQ(Read<int32_t>(info.data(), 36), 0);
    EXPECT_EQ(info[40], 0xCC) << "no channel names";
    for (size_t offset = 8232; offset < 8280; ++offset)
        EXPECT_EQ(info[offset], 0) << offset;
    EXPECT_EQ(Read<int32_t>(info.data(), 8280), 2);
    EXPECT_EQ(Read<int32_t>(info.data(), 8284), 1000000);
}

TEST_F(ReWireDeviceTest, ChannelListsAreHeldToTheRecord)
{
    class Wide : public TestDefinition {
    public:
        int32_t GetReWireChannelCount() const override { return 300; }
        String GetReWireChannelName(int32_t) const override { return String(std::string(40, 'n').c_str()); }
        bool GetReWireChannelBit(int32_t index) const override { return index == 255; }
        bool GetReWirePairBit(int32_t index) const override { return index == 2; }
    } wide;
    std::vector<uint8_t> info(ReWire::Records::kDeviceInfoBytes, 0xCC);
    ReWire::Exports::GetDeviceInfo(wide, info.data());
    // The list stops at 256 names of 32 bytes each, which fill 40 up to 40 + 256 * 32 = 8232,
    // where the channel bits begin. A 40-letter name keeps 31 letters and a terminator.
    EXPECT_EQ(Read<int32_t>(info.data(), 36), 256);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 40)), std::string(31, 'n'));
    // Channel 255 is bit 31 of word 7 (255 = 7 * 32 + 31), and word 7 starts 28 bytes in.
    EXPECT_EQ(Read<uint32_t>(info.data(), 8232 + 28), 0x80000000u);
    // Index 2 lands in bit 1, so a pair's index is not its bit number.
    EXPECT_EQ(Read<uint32_t>(info.data(), 8264), 0x2u);
}

TEST_F(ReWireDeviceTest, PanelRequestsBecomeMixerEvents)
{
    const auto device = Connected();
    // The position is posted first yet comes out third, so the order of the events does not follow
    // the order of arrival.
    panel.Post(PanelMessage(3, 44100, true));
    panel.Post(PanelMessage(0, 130000, true));
    panel.Post(PanelMessage(1, 0, false));
    panel.Post(PanelMessage(4, 0, true, 22050, true, 1, true));
    EXPECT_TRUE(Drive(*device, 120000, 0).empty()) << "requests read in this block are appended in the next";
    const auto appended = Drive(*device, 120000, 0);
    ASSERT_EQ(appended.size(), 4u);
    EXPECT_EQ(Read<int32_t>(appended[0].data(), 0), 13);
    EXPECT_EQ(Read<int32_t>(appended[0].data(), 4), 130000);
    EXPECT_EQ(Read<int32_t>(appended[1].data(), 0), 15);
    EXPECT_EQ(Read<int32_t>(appended[2].data(), 0), 11);
    // The block's own tempo of 120000 does the conversion, not the 130000 requested alongside: one
    // second is two beats of 15360 ticks.
    EXPECT_EQ(Read<int32_t>(appended[2].data(), 4), 30720) << "44100 samples at 120 BPM";
    EXPECT_EQ(Read<int32_t>(appended[3].data(), 0), 14);
    EXPECT_EQ(Read<int32_t>(appended[3].data(), 4), 0);
    EXPECT_EQ(Read<int32_t>(appended[3].data(), 8), 15360);
    EXPECT_EQ(appended[3][12], 1);
    EXPECT_TRUE(Drive(*device, 120000, 0).empty());
}

TEST_F(ReWireDeviceTest, OddMessagesAndAnUnknownTempoChangeNothing)
{
    const auto device = Connected();
    // One byte more than the 24 of a message, so its length alone disqualifies it; the next one
    // has the right length but an unknown type.
    Message odd = PanelMessage(3, 44100, true);
    odd.push_back(0);
    panel.Post(odd);
    panel.Post(PanelMessage(9, 1, true));
    Drive(*device, 120000, 0);
    EXPECT_TRUE(Drive(*device, 120000, 0).empty());
    // Starts at 1 so that the zero below must have been written by the call.
    uint16_t left = 1;
    EXPECT_EQ(panel.ComBytesAvailable(1, 1, &left), RW::kSuccess);
    EXPECT_EQ(left, 0) << "read and dropped";

    // Without a tempo nothing turns into ticks or samples.
    panel.TakeSent();
    panel.Post(PanelMessage(3, 44100, true));
    Drive(*device, 0, 30720);
    const auto appended = Drive(*device, 0, 30720);
    // The request still reaches the mixer, with position 0 in place of a converted one.
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(Read<int32_t>(appended[0].data(), 4), 0);
    EXPECT_TRUE(panel.TakeSent().empty());
}

TEST_F(ReWireDeviceTest, ThePanelHearsThePositionAndItsQuit)
{
    const auto device = Connected();
    // The reverse conversion: 30720 ticks are two beats, one second at this tempo, hence 44100
    // samples.
    Drive(*device, 120000, 30720);
    std::vector<Message> sent = panel.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Read<int32_t>(sent[0].data(), 0), 3);
    EXPECT_EQ(Read<int32_t>(sent[0].data(), 4), 44100);
    EXPECT_EQ(sent[0][8], 1);

    panel.Post(PanelMessage(5, 0, false, 0, false, 1, true));
    Drive(*device, 120000, 30720);
    EXPECT_EQ(device->GetState(), 3);
    sent = panel.TakeSent();
    ASSERT_FALSE(sent.empty());
    // Only the last message is checked, since a position may be sent ahead of the answer to the
    // quit.
    EXPECT_EQ(Read<int32_t>(sent.back().data(), 0), 5);
    EXPECT_EQ(sent.back()[20], 1);

    panel.SetConnected(false);
    device->Idle();
    EXPECT_EQ(device->GetState(), 1);
}

TEST_F(ReWireDeviceTest, IdleTalksToThePanelOnlyWhenTheMixerIsStopped)
{
    const auto device = Connected();
    Drive(*device, 120000, 0);
    panel.TakeSent();
    panel.Post(PanelMessage(2, 0, false));
    // Exactly 1000 after the block still counts as running; 1001 is the first value at which an
    // idle call reads the panel.
    gNow += 1000;
    device->Idle();
    uint16_t waiting = 0;
    panel.ComBytesAvailable(1, 1, &waiting);
    EXPECT_EQ(waiting, 24) << "within a second of a block";
    gNow += 1;
    device->Idle();
    panel.ComBytesAvailable(1, 1, &waiting);
    EXPECT_EQ(waiting, 0);
    // One block is enough here, because the idle call had already read the request.
    const auto appended = Drive(*device, 120000, 0);
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(Read<int32_t>(appended[0].data(), 0), 16);
}

} // namespace
