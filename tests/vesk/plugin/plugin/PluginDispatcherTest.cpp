// Test labels: threaded
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginCore.h"

#include "ui/core/RedrawFlash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Drives a plugin instance through its numbered entry point and compares the returned status, the
// fields written back into the records and the instance's own state. SetUp creates an instance in
// slot before each test; most tests then send it opcodes with Call, Block or Midi and read the
// result through Instance(). Opcode 1 creates an instance and opcode 7 ends it, so a test that
// makes a second one must send 7 itself. Many records are filled with wrong values first, so that
// an answer of zero proves that the call wrote it.
class PluginDispatcherTest : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override { ASSERT_EQ(Create(), kPluginOk); }
    // The cast goes through PluginCore because the slot is read as a PluginCore pointer everywhere
    // here. Casting the void pointer straight to Plugin would skip any address adjustment between
    // base and derived class.
    Plugin& Instance() { return *static_cast<Plugin*>(static_cast<PluginCore*>(slot)); }
};

// One call and its expected status. The instance and record flags choose between a real pointer
// and null.
struct StatusCase {
    int32_t magic;
    uint32_t opcode;
    uint32_t index;
    bool instance;
    bool record;
    int32_t status;
};

// The order shows in rows that break several rules at once, since the status names the first
// failed check. Opcode 39 without an instance answers unknown opcode, not missing instance. Opcode
// 31 with index 0 answers missing record when the record is null, and wrong index once there is
// one.
TEST_F(PluginDispatcherTest, ChecksMagicOpcodeInstanceRecordAndIndexInThatOrder)
{
    // One buffer serves as the record for every opcode in the table, whatever type the opcode
    // expects.
    uint8_t record[512] = {};
    const StatusCase cases[] = {
        {1066, 0, 9, false, false, kPluginWrongMagic}, // magic before everything
        {1066, 99, 0, true, true, kPluginWrongMagic},
        {kPluginMagic, 39, 0, false, false, kPluginUnknownOpcode}, // opcode before instance
        {kPluginMagic, 7, 0, false, false, kPluginNoInstance},
        {kPluginMagic, 21, 0, false, false, kPluginNoInstance},
        {kPluginMagic, 2, 0, true, false, kPluginNoRecord},
        {kPluginMagic, 17, 0, true, false, kPluginNoRecord},
        {kPluginMagic, 31, 0, true, false, kPluginNoRecord}, // record before index
        {kPluginMagic, 21, 1, true, false, kPluginWrongIndex},
        {kPluginMagic, 28, 0, true, true, kPluginWrongIndex},
        {kPluginMagic, 31, 0, true, true, kPluginWrongIndex},
        {kPluginMagic, 3, 2, true, false, kPluginWrongIndex},
        {kPluginMagic, 22, 1, true, true, kPluginWrongIndex},
        {kPluginMagic, 24, 5, true, true, kPluginOk}, // any index
        {kPluginMagic, 3, 1, true, false, kPluginOk},
        {kPluginMagic, 21, 0, true, false, kPluginOk},
        {kPluginMagic, 22, 0, true, false, kPluginNoRecord},
        {kPluginMagic, 25, 0, true, false, kPluginNoRecord},
        {kPluginMagic, 35, 0, true, true, kPluginUnsupported},
        {kPluginMagic, 36, 1, true, true, kPluginUnsupported},
        {kPluginMagic, 0, 0, false, false, kPluginNoRecord},
    };
    for (const StatusCase& c : cases) {
        // Calls may write into the record, as opcode 24 does, so each row starts from zeros again
        // and does not depend on the rows before it.
        std::memset(record, 0, sizeof record);
        EXPECT_EQ(DispatchPluginCoreCall(c.magic, c.opcode, c.index, c.instance ? slot : nullptr,
                                         c.record ? record : nullptr),
                  c.status)
            << "magic " << c.magic << " opcode " << c.opcode << " index " << c.index;
    }
}

// The rates sit just outside the accepted range or slip past simple comparisons. 1e-40 is above
// zero, so a test for positive rates alone would let it through, and NaN makes every ordered
// comparison false. The nextafter value is 1536000.125, the first float above 1536000.
TEST_F(PluginDispatcherTest, CreationRefusesWhatTheInstanceCannotRun)
{
    struct Case {
        float rate;
        int32_t format;
    } refused[] = {{0.0f, 1},
                   {-44100.0f, 1},
                   {std::numeric_limits<float>::quiet_NaN(), 1},
                   {std::numeric_limits<float>::infinity(), 1},
                   {44100.0f, 0},
                   {44100.0f, 2},
                   // The instance's memory grows with the rate: these would exhaust the machine.
                   {1e-40f, 1},
                   {0.999f, 1},
                   {std::nextafter(1536000.0f, 2e6f), 1},
                   {1e9f, 1}};
    for (const Case& c : refused) {
        // The slot starts with a non-null marker, so finding null afterwards proves that the
        // refused call cleared it.
        void* other = reinterpret_cast<void*>(1);
        KvCreationRecord record = MakeRecord(c.rate, c.format);
        record.instanceSlot = &other;
        EXPECT_EQ(Call(1, 0, nullptr, &record), kPluginUnsupported) << c.rate << " " << c.format;
        EXPECT_EQ(other, nullptr);
    }
    // The default record is otherwise acceptable, so the missing slot alone causes this status. It
    // counts as a missing record, not as an unsupported setting.
    KvCreationRecord record = MakeRecord();
    record.instanceSlot = nullptr;
    EXPECT_EQ(Call(1, 0, nullptr, &record), kPluginNoRecord);
}

TEST_F(PluginDispatcherTest, CreationCopiesTextsWithinTheirFields)
{
    void* other = nullptr;
    KvCreationRecord record = MakeRecord();
    std::memset(record.hostText, 'h', sizeof record.hostText); // no NUL anywhere
    std::memset(record.host.options, 'o', sizeof record.host.options);
    record.instanceSlot = &other;
    ASSERT_EQ(Call(1, 0, nullptr, &record), kPluginOk);
    auto* core = static_cast<PluginCore*>(other);
    // The two texts end differently. The host text keeps every byte of its full field, while the
    // copied options stay a C string in a field of the same size and so give up their last
    // character for the terminator.
    EXPECT_EQ(core->GetHostText().Length(), sizeof record.hostText);
    EXPECT_EQ(std::strlen(core->GetHostRecord().options), sizeof record.host.options - 1);
    EXPECT_EQ(Call(7, 0, other, nullptr), kPluginOk);
}

// The first language entry decides, and its key and value match in any letter case: "lang:JA"
// gives index 1 although "Lang:fr" follows. An unknown first value is not made good by a later
// one, so "Lang:xx|Lang:fr" leaves the language unset.
TEST_F(PluginDispatcherTest, CreationTakesTheLanguageFromTheHostsOptions)
{
    const struct {
        const char* options;
        uint32_t index;
        bool set;
    } cases[] = {{"Skin:dark|lang:JA|Lang:fr", 1, true}, {"Lang:xx|Lang:fr", 0, false}, {"Skin:dark", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        void* other = nullptr;
        KvCreationRecord record = MakeRecord(44100.0f, 1, 7);
        std::strcpy(record.host.options, c.options);
        record.instanceSlot = &other;
        ASSERT_EQ(Call(1, 0, nullptr, &record), kPluginOk);
        auto* core = static_cast<PluginCore*>(other);
        EXPECT_EQ(core->GetLanguageIndex(), c.index);
        // Index 0 comes back both for an unknown language and for none at all, so the flag is what
        // tells that nothing was set.
        EXPECT_EQ(core->IsLanguageSet(), c.set);
        EXPECT_EQ(core->GetHostFormat(), 7);
        EXPECT_EQ(Call(7, 0, other, nullptr), kPluginOk);
    }
}

TEST_F(PluginDispatcherTest, FormatChangesRefuseWhatCreationRefuses)
{
    KvFormatRecord bad[] = {{0.0f, 1},       {std::numeric_limits<float>::quiet_NaN(), 1},
                            {48000.0f, 0},   {-std::numeric_limits<float>::infinity(), 1},
                            {1e-40f, 1},     {0.5f, 1},
                            {1536001.0f, 1}, {1e9f, 1}};
    // A refused change must leave the old rate and format in place, so both are read back after
    // every bad record and not just at the end.
    for (KvFormatRecord& r : bad) {
        EXPECT_EQ(Call(17, 1, slot, &r), kPluginUnsupported) << r.sampleRate;
        EXPECT_EQ(Instance().GetSampleRate(), 44100.0f);
        EXPECT_EQ(Instance().GetChannelFormat(), 1);
    }
    // After all the refusals the instance must still be able to process a block.
    EXPECT_EQ(Block(64), kPluginOk);
    // The ends of the range still work.
    for (const float rate : {1.0f, 48000.0f}) {
        KvFormatRecord good {rate, 1};
        EXPECT_EQ(Call(17, 1, slot, &good), kPluginOk) << rate;
        EXPECT_EQ(Instance().GetSampleRate(), rate);
        EXPECT_EQ(Block(64), kPluginOk) << rate;
    }
}

TEST_F(PluginDispatcherTest, BlocksAndMidiCheckTheirBuffers)
{
    KvBlockRecord block {};
    // The record is otherwise zero, so its channel array is null while it asks for 64 frames.
    block.frames = 64;
    EXPECT_EQ(Call(22, 0, slot, &block), kPluginNoRecord); // no channel array
    // The frame count is looked at before the channel array: the same null array is accepted when
    // there are no frames. Such a block does not start the audio either.
    block.frames = 0;
    EXPECT_EQ(Call(22, 0, slot, &block), kPluginOk); // nothing to do, nothing checked
    EXPECT_FALSE(Instance().IsAudioRunning());

    // A null pointer inside the array is a missing buffer too, on either channel, and it
    // is refused before any of the block runs.
    for (const int missing : {0, 1}) {
        // Fresh buffers on each pass hold 0.5 throughout, so a single changed sample in the
        // channel that is present would show that processing had begun.
        std::vector<float> left(64, 0.5f), right(64, 0.5f);
        float* partial[2] = {left.data(), right.data()};
        partial[missing] = nullptr;
        KvBlockRecord holed {};
        holed.frames = 64;
        holed.channels = partial;
        holed.transport = &transport;
        EXPECT_EQ(Call(22, 0, slot, &holed), kPluginNoRecord) << missing;
        EXPECT_EQ((missing == 0 ? right : left), std::vector<float>(64, 0.5f)) << "nothing was processed";
    }
    // Neither the empty block nor the refused ones may move the stream position.
    EXPECT_EQ(Instance().GetStreamPosition(), 0);

    EXPECT_EQ(Block(64, nullptr), kPluginOk); // the fixture's own record
    // The transport pointer stays null here, and the block still runs: unlike the channels, the
    // transport is optional.
    KvBlockRecord noTransport {};
    noTransport.frames = 32;
    noTransport.channels = channels;
    EXPECT_EQ(Call(22, 0, slot, &noTransport), kPluginOk);

    KvMIDIRecord midi {2, 0, nullptr, nullptr};
    EXPECT_EQ(Call(23, 0, slot, &midi), kPluginNoRecord);
    // With a count of zero the same null pointers are accepted, just as for a block without
    // frames.
    midi.count = 0;
    EXPECT_EQ(Call(23, 0, slot, &midi), kPluginOk);
}

// Overflow is not an error to the host: the call still answers OK and only the counter tells of
// the loss. Filling the queue with 10 events too many counts 10, and one more event before the
// next block makes 11.
TEST_F(PluginDispatcherTest, MidiPastTheQueuesRoomIsDroppedAndCounted)
{
    std::vector<uint32_t> events(Plugin::kMIDIQueueEvents + 10, 0x903C6400u);
    std::vector<uint32_t> offsets(events.size(), 0);
    EXPECT_EQ(Midi(events, offsets), kPluginOk);
    EXPECT_EQ(Instance().GetDroppedMIDIEvents(), 10u);
    EXPECT_EQ(Midi({0x803C0000u}, {0}), kPluginOk);
    EXPECT_EQ(Instance().GetDroppedMIDIEvents(), 11u);
    Block(64); // the block takes the queue up: there is room again
    EXPECT_EQ(Midi({0x803C0000u}, {0}), kPluginOk);
    // The count is a running total. Emptying the queue makes room but does not reset it.
    EXPECT_EQ(Instance().GetDroppedMIDIEvents(), 11u);
}

TEST_F(PluginDispatcherTest, ExtensionOpcodesGetTheDefaults)
{
    // The fields below start with values other than the expected defaults wherever zero is the
    // answer, so an untouched record would fail.
    uint32_t word = 77;
    EXPECT_EQ(Call(24, 3, slot, &word), kPluginOk);
    EXPECT_EQ(word, 0u);
    KvExtension27Record r27 {};
    r27.flag = 9;
    r27.result = 5;
    EXPECT_EQ(Call(27, 0, slot, &r27), kPluginOk);
    EXPECT_EQ(r27.flag, 1u);
    EXPECT_EQ(r27.result, 0u);
    KvExtension32Record r32 {};
    EXPECT_EQ(Call(32, 1, slot, &r32), kPluginOk);
    EXPECT_EQ(r32.answer, 1);
    uint32_t r34 = 5;
    EXPECT_EQ(Call(34, 0, slot, &r34), kPluginOk);
    EXPECT_EQ(r34, 0u);
    uint8_t r16[16];
    std::memset(r16, 0xCC, sizeof r16);
    EXPECT_EQ(Call(16, 1, slot, r16), kPluginOk);
    // Only the last four bytes of the record are checked. Their OR is zero only when each of them
    // was cleared.
    EXPECT_EQ(r16[12] | r16[13] | r16[14] | r16[15], 0);
}

TEST_F(PluginDispatcherTest, HostMessagesAndInstanceQueries)
{
    KvHostMessageRecord message {0x8070A002u, 0, 0, 0};
    EXPECT_EQ(Call(38, 1, slot, &message), kPluginOk);
    message.code = 0x12345678u;
    EXPECT_EQ(Call(38, 0, slot, &message), kPluginUnsupported);

    KvInstanceInfoRecord info {};
    EXPECT_EQ(Call(37, 0, slot, &info), kPluginOk);
    const uint32_t count = info.count;
    EXPECT_GT(count, 0u);
    // Sub-operation 1 describes one element, and the caller has to hand back the count it was
    // given by sub-operation 0. A count that is off by one is refused even though index 0 exists.
    info.subOperation = 1;
    info.index = 0;
    info.count = count + 1;
    EXPECT_EQ(Call(37, 0, slot, &info), kPluginUnsupported);
    info.count = count;
    EXPECT_EQ(Call(37, 1, slot, &info), kPluginOk);
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_NE(info.handle, 0u);
    // Valid indexes run from 0 to count - 1, so count itself is the first one refused.
    info.index = count;
    EXPECT_EQ(Call(37, 1, slot, &info), kPluginUnsupported);
    info.subOperation = 6;
    EXPECT_EQ(Call(37, 0, slot, &info), kPluginUnsupported);
}

TEST_F(PluginDispatcherTest, TheDiagnosticRequestSetsTheToolkitsRedrawFlash)
{
    // Static storage lets the callback reach the list without a capture, which a plain function
    // pointer could not carry. It outlives the test body, hence the clear before use.
    static std::vector<std::pair<void*, unsigned>> drawn;
    drawn.clear();
    KvInstanceInfoRecord info {};
    info.subOperation = 3;
    info.drawMode = UI::RedrawFlash::kCursorCorner;
    ASSERT_EQ(Call(37, 1, slot, &info), kPluginOk);
    EXPECT_EQ(UI::RedrawFlash::GetMode(), UI::RedrawFlash::kCursorCorner);
    info.subOperation = 4;
    info.drawFlash = 5; // any value but 0 sets it
    ASSERT_EQ(Call(37, 1, slot, &info), kPluginOk);
    EXPECT_TRUE(UI::RedrawFlash::IsTextOnly());
    info.subOperation = 5;
    // The unary plus turns the lambda into a function pointer, which can then be cast to the
    // record's untyped field.
    info.textCallback = reinterpret_cast<void*>(+[](void* context, int zero, unsigned length) {
        EXPECT_EQ(zero, 0);
        drawn.emplace_back(context, length);
    });
    info.textUser = &drawn;
    ASSERT_EQ(Call(37, 1, slot, &info), kPluginOk);
    UI::RedrawFlash::CallTextDrawHook(7);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], std::make_pair(static_cast<void*>(&drawn), 7u));

    // The flash settings belong to the toolkit and not to this instance, so they would stay on for
    // later tests. Each one is switched off through the same requests that set it.
    info.subOperation = 3;
    info.drawMode = 0;
    EXPECT_EQ(Call(37, 1, slot, &info), kPluginOk);
    info.subOperation = 4;
    info.drawFlash = 0;
    EXPECT_EQ(Call(37, 1, slot, &info), kPluginOk);
    info.subOperation = 5;
    info.textCallback = nullptr;
    info.textUser = nullptr;
    EXPECT_EQ(Call(37, 1, slot, &info), kPluginOk);
    EXPECT_EQ(UI::RedrawFlash::GetMode(), UI::RedrawFlash::kOff);
    EXPECT_FALSE(UI::RedrawFlash::IsTextOnly());
    UI::RedrawFlash::CallTextDrawHook(3);
    // The size is still 1 after another hook call, which proves that the null callback removed the
    // old one.
    EXPECT_EQ(drawn.size(), 1u);
}

TEST_F(PluginDispatcherTest, TheSettleHookSeesEveryElementAroundItsReset)
{
    static std::vector<std::pair<void*, uint32_t>> seen;
    seen.clear();
    KvInstanceInfoRecord info {};
    info.subOperation = 2;
    // Opcode 21 calls this hook twice for each element, with 1 before the reset and 0 after it.
    info.settleHook = [](void* user, void* element, uint32_t before) {
        EXPECT_EQ(user, &seen);
        seen.emplace_back(element, before);
    };
    info.settleUser = &seen;
    ASSERT_EQ(Call(37, 0, slot, &info), kPluginOk);
    ASSERT_EQ(Call(21, 0, slot, nullptr), kPluginOk);
    KvInstanceInfoRecord countInfo {};
    Call(37, 0, slot, &countInfo);
    // Three elements, for example, would give six entries. The loop below reads them in pairs, so
    // this must hold before it starts.
    ASSERT_EQ(seen.size(), 2 * countInfo.count);
    for (size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_EQ(seen[i].second, 1u);
        EXPECT_EQ(seen[i + 1].second, 0u);
        // Both calls of a pair name the same element: one element is finished before the next
        // begins.
        EXPECT_EQ(seen[i].first, seen[i + 1].first);
    }
}

TEST_F(PluginDispatcherTest, WithoutAnEditor)
{
    KvEditorRecord editor {};
    editor.subOperation = 1;
    EXPECT_EQ(Call(28, 1, slot, &editor), kPluginOk);
    editor.subOperation = 5;
    EXPECT_EQ(Call(28, 1, slot, &editor), kPluginOk);
    EXPECT_EQ(editor.canClose, 1u);
    editor.subOperation = 12;
    EXPECT_EQ(Call(28, 1, slot, &editor), kPluginUnsupported);

    // Each side is raised to its own minimum, 1080 by 630, independently of the other. 1080 by 200
    // becomes 1080 by 630, while 2000 by 1000 passes unchanged.
    struct Clamp {
        int32_t width, height, wantWidth, wantHeight;
    } clamps[] = {{800, 500, 1080, 630}, {2000, 1000, 2000, 1000}, {1080, 200, 1080, 630}};
    for (const Clamp& c : clamps) {
        editor = {};
        editor.subOperation = 10;
        editor.hostWidth = c.width;
        editor.hostHeight = c.height;
        EXPECT_EQ(Call(28, 1, slot, &editor), kPluginOk);
        EXPECT_EQ(editor.hostWidth, c.wantWidth);
        EXPECT_EQ(editor.hostHeight, c.wantHeight);
    }
    editor = {};
    editor.subOperation = 11;
    editor.outValue = 4;
    EXPECT_EQ(Call(28, 1, slot, &editor), kPluginOk);
    EXPECT_EQ(editor.canClose, 1u);
    EXPECT_EQ(editor.outValue, 0u);

    KvKeyRecord key {};
    // With no editor to take the key, the call still succeeds but must clear this field so that
    // the host does not see the key as handled.
    key.handled = 3;
    EXPECT_EQ(Call(29, 1, slot, &key), kPluginOk);
    EXPECT_EQ(key.handled, 0u);
}

TEST_F(PluginDispatcherTest, DefinitionQueriesAnswerTheEmptyHostList)
{
    char text[8];
    uint8_t bytes[4];
    const struct {
        uint32_t subOperation;
        bool buffers;
        int32_t status;
    } cases[] = {{0, false, kPluginOk},       {1, false, kPluginOk}, {2, false, kPluginOk},
                 {3, false, kPluginNoRecord}, {3, true, kPluginOk},  {4, false, kPluginOk},
                 {5, false, kPluginNoRecord}, {5, true, kPluginOk},  {6, true, kPluginUnsupported}};
    // Sub-operations 3 and 5 write text and need the buffers; 0, 1, 2 and 4 answer inside the
    // record and do without. The 9s and the x characters make sure that the empty answers were
    // really written.
    for (const auto& c : cases) {
        std::memset(text, 'x', sizeof text);
        KvDefinitionQuery query {};
        query.subOperation = c.subOperation;
        query.count = 9;
        query.value = 9;
        if (c.buffers) {
            query.text = text;
            query.bytes = bytes;
        }
        EXPECT_EQ(Call(33, 0, slot, &query), c.status) << c.subOperation;
        // A refused query promises nothing about its outputs, so they are checked only after
        // success.
        if (c.status != kPluginOk)
            continue;
        if (c.subOperation == 0)
            EXPECT_EQ(query.count, 0u);
        else if (c.subOperation == 3 || c.subOperation == 5)
            EXPECT_EQ(text[0], '\0');
        else
            EXPECT_EQ(query.value, 0);
    }
}

TEST_F(PluginDispatcherTest, StartAsksTheHostOnceOnTheAudioSide)
{
    // Drops the host calls recorded so far, such as those made during creation, so that only the
    // ones caused by the start remain.
    TakeCalls();
    EXPECT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
    // The UI timer's ticks tell the host of their UI code meanwhile.
    std::vector<HostCall> calls = TakeCalls();
    // How many of these arrive depends on timing, so they are taken out before the exact count is
    // checked.
    std::erase_if(calls, [](const HostCall& c) { return c.opcode == kHostEnterUI || c.opcode == kHostLeaveUI; });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, uint32_t(kHostStart));
    EXPECT_EQ(calls[0].index, 0u);
    EXPECT_TRUE(Instance().IsStarted());
}

TEST_F(PluginDispatcherTest, NoExceptionLeavesTheEntryPointAndTheLockIsLeft)
{
    void* silent = nullptr;
    KvCreationRecord record = MakeRecord();
    record.hostCallback = nullptr; // calling the host throws inside the instance
    record.instanceSlot = &silent;
    ASSERT_EQ(Call(1, 0, nullptr, &record), kPluginOk);
    // The exception from the missing callback is turned into a status. The same opcode answers OK
    // when the host can be called.
    EXPECT_EQ(Call(5, 0, silent, nullptr), kPluginUnsupported);
    // Another thread gets the audio side's lock: the failed call left it.
    auto other = std::async(std::launch::async, [&] { return Call(3, 0, silent, nullptr); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(other.get(), kPluginOk);
    // An instance whose start failed can still be ended in the usual way.
    EXPECT_EQ(Call(7, 0, silent, nullptr), kPluginOk);
}

// Codes without a name, whether past the last known one or negative, give a question mark.
TEST_F(PluginDispatcherTest, HostFormatTexts)
{
    const std::pair<int32_t, const char*> texts[] = {{0, "SA"},    {2, "VST"}, {4, "DPM-AS"}, {9, "AU"},
                                                     {11, "VST3"}, {12, "?"},  {-1, "?"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(PluginCore::FormatText(code), text);
}

} // namespace
