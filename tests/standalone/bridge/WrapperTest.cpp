/*
 * Drives the standalone's wrapper through an engine slot, with scripted MIDI ports in place of
 * devices. Build puts a wrapper with the asked number of inputs into the slot, Send leaves
 * messages pending on a port, and Block runs one 64-frame block that carries them to a recording
 * synthesizer. Build has to come first, because the backend pointer and the slot are null until
 * then. The last test uses the real transform instead and follows the editor's tempo into the
 * synced rates.
 */
#include "standalone/bridge/Wrapper.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "standalone/engine/ElementPlugin.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "zoriduz/audio/ElementHostImpl.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScriptedPorts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Platform::Midi::ScriptedBackend;

// Keeps the runs the wrapper queues and the blocks it processes.
class RecordingTransform : public DSP::VeskTransform {
public:
    explicit RecordingTransform(DSP::ElementHost* host)
        : VeskTransform(nullptr, nullptr, host, 0, {}, {}, UI::MakeEditorObjects)
    {
    }
    void QueueMIDI(uint32_t count, const uint32_t* words, const uint32_t* offsets) override
    {
        // One call makes one run, which keeps the split between calls visible; the words are
        // copied out, so a run stays readable whatever the caller does with its buffer afterwards.
        runs.emplace_back(words, words + count);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(offsets[i], 0u);
    }
    void Process(uint32_t frames, float**) override { processed.push_back(frames); }
    std::vector<std::vector<uint32_t>> runs;
    std::vector<uint32_t> processed;
};

// Packs as the ports deliver, status in the lowest byte: Message(0x92, 0x3C, 0x64) gives
// 0x00643C92. The wrapper hands words on the other way round, so expected values are written out
// rather than built with this.
uint32_t Message(uint32_t status, uint32_t data1, uint32_t data2)
{
    return status | data1 << 8 | data2 << 16;
}

struct WrapperFixture : ::testing::Test {
    Velmar::ElementHostImpl host;
    std::shared_ptr<RecordingTransform> synth = std::make_shared<RecordingTransform>(&host);
    ScriptedBackend* midi = nullptr;
    std::unique_ptr<Velmar::ElementPlugin> slot;
    DSP::Wrapper::Wrapper* wrapper = nullptr;

    void Build(int inputs, bool refuseFirst = false)
    {
        auto backend = std::make_unique<ScriptedBackend>();
        // Taken before the move below empties the local pointer; the tests script the ports
        // through it afterwards.
        midi = backend.get();
        for (int i = 0; i < inputs; ++i)
            TestSupport::AddPort(*backend, true, "In", true, false, refuseFirst && i == 0);
        wrapper = new DSP::Wrapper::Wrapper(&host, 44100, 1, synth, std::move(backend));
        slot = std::make_unique<Velmar::ElementPlugin>(wrapper, &host);
    }

    void Block()
    {
        std::vector<float> l(64), r(64);
        float* channels[] = {l.data(), r.data()};
        slot->Process(64, 2, channels);
    }

    void Send(int port, uint32_t count, uint32_t message)
    {
        // Only queues on the scripted port: nothing reaches the synthesizer before the next Block.
        for (uint32_t i = 0; i < count; ++i)
            midi->ports[static_cast<std::size_t>(port)].pending.push_back({message, 0});
    }
};

TEST_F(WrapperFixture, NoteOnIsPackedStatusFirstAtOffsetZero)
{
    Build(1);
    Send(0, 1, Message(0x92, 0x3C, 0x64));
    Block();
    ASSERT_EQ(synth->runs.size(), 1u);
    // Status, note and velocity run from the top byte down, and the lowest byte stays zero.
    EXPECT_EQ(synth->runs[0], std::vector<uint32_t> {0x923C6400u});
    EXPECT_EQ(synth->processed, std::vector<uint32_t> {64});
}

TEST_F(WrapperFixture, EventsGoInRunsOfAtMost1024)
{
    Build(1);
    // One message more than a batch, so the last one waits on its port for the second block.
    Send(0, 1025, Message(0x90, 60, 1));
    Block(); // the port hands out 1024 per block
    Block();
    ASSERT_EQ(synth->runs.size(), 2u);
    EXPECT_EQ(synth->runs[0].size(), 1024u);
    EXPECT_EQ(synth->runs[1].size(), 1u);
}

TEST_F(WrapperFixture, DevicesQueueTheirOwnRunsInOpeningOrder)
{
    Build(2);
    // Port 1 is filled first, so runs in order of arrival would come out reversed here.
    Send(1, 2, Message(0x81, 61, 0));
    Send(0, 1, Message(0x90, 60, 100));
    Block();
    ASSERT_EQ(synth->runs.size(), 2u);
    EXPECT_EQ(synth->runs[0], std::vector<uint32_t> {0x903C6400u});
    EXPECT_EQ(synth->runs[1], (std::vector<uint32_t> {0x813D0000u, 0x813D0000u}));
}

TEST_F(WrapperFixture, SystemMessagesQueueNothing)
{
    Build(1);
    Send(0, 1, Message(0xF0, 0x7E, 0x7F));
    Send(0, 1, Message(0xF8, 0, 0));
    Block();
    // An empty run would be recorded too, so this shows that QueueMIDI was not called at all, not
    // even with a count of zero.
    EXPECT_TRUE(synth->runs.empty());
    EXPECT_EQ(synth->processed.size(), 1u);
}

TEST_F(WrapperFixture, PortsThatRefuseAreSkipped)
{
    Build(2, true);
    EXPECT_EQ(wrapper->GetOpenedInputCount(), 1u);
    // Replaces the backend, the wrapper and the slot but keeps the synthesizer and its records; no
    // block has run yet, so both lists are still empty.
    Build(0);
    EXPECT_EQ(wrapper->GetOpenedInputCount(), 0u);
    Block();
    EXPECT_TRUE(synth->runs.empty());
    EXPECT_EQ(synth->processed.size(), 1u);
}

// The standalone as it runs: the transform in the engine's slot on the engine's host, which gets
// the engine's transport record (its tempo always 120) before every block, and the editor's tempo
// from the root controller.
TEST(WrapperTest, TheEditorsTempoDrivesTheSyncedRatesOfTheStandalone)
{
    Velmar::ElementHostImpl host;
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, &host, 0, checked_value<float> {},
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    Velmar::ElementPlugin slot(new DSP::Wrapper::Wrapper(&host, 44100, 1, synth, std::make_unique<ScriptedBackend>()),
                               &host);
    const auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(synth->GetDSPSet()->GetContents());
    const auto& vesk = contents.GetVeskElement();
    ASSERT_TRUE(vesk && contents.GetRootController());
    vesk->SetParamValue(1, String("LFO0_Sync"), true); // a quarter note by default
    std::vector<float> l(64), r(64);
    float* channels[] = {l.data(), r.data()};
    const auto block = [&] {
        // Sent anew before each block, so the transport's 120 arrives again after SetHostTempo;
        // the later checks show that the editor's tempo still wins.
        slot.SetTransportInfo({1, uint64_t {0}, 120.0f});
        slot.Process(64, 2, channels);
    };
    block();
    // At 120 beats a minute a quarter note passes 120 / 60 = 2 times a second.
    EXPECT_FLOAT_EQ(vesk->GetLFOEffectiveRate(0), 2.0f);
    contents.GetRootController()->SetHostTempo(93.5f);
    block();
    EXPECT_EQ(vesk->GetTempo(), checked_value<double>(93.5));
    // 93.5 / 60 is about 1.56 cycles a second, and the delay below, one beat in milliseconds, is
    // about 641.7.
    EXPECT_FLOAT_EQ(vesk->GetLFOEffectiveRate(0), 93.5f / 60.0f);
    EXPECT_FLOAT_EQ(contents.GetCanopy()->GetEffectiveDelayTime(0), 60000.0f / 93.5f);
}

} // namespace
