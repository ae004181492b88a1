/*
 * Drives modules by hand to pin down how modulation sources reach input buffers. A test connects
 * source buffers to numbered slots of an input, calls Process as the audio side would, and reads
 * the buffers that the module handed to Target through its setters. Connection changes are queued
 * for the audio side and applied at the next evaluation, while replaced source lists go back to
 * the UI side for release. A buffer's valid flag tells whether it was written, and it decides
 * whether a source is read and a consumer called.
 */
#include "vesk/synth/modulation/BasicModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace DSP::Vesk;

constexpr uint32_t kChunk = 32;

// Builds a source filled with one value. The values are filled in even when written is false, so a
// module that ignored the flag would give a visibly wrong result.
ModBufferHandle Constant(float value, uint32_t length = kChunk, bool written = true)
{
    auto buffer = std::make_shared<ModBuffer>(length);
    std::fill(buffer->values.begin(), buffer->values.end(), value);
    buffer->valid = written;
    return buffer;
}

// Without an explicit monitor the first channel stands in for it, and an empty channel list leaves
// it null. The channel handles are shared with the module, so a test can still change a source
// after connecting it.
ModuleInput::ConnectionMessage Message(const ModBufferList& channels, const ModBufferHandle& monitor = nullptr,
                                       float min = -1.0f, float max = 1.0f)
{
    ModuleInput::ConnectionMessage message;
    message.label = "Src:Output";
    message.sourceChannels = channels;
    message.sourceMonitor = monitor ? monitor : (channels.empty() ? nullptr : channels[0]);
    message.min = min;
    message.max = max;
    return message;
}

// A destination module with one eight-channel "Cutoff" input and one global "Gain".
struct Target {
    BasicModule module {"Filter"};
    std::vector<ModBufferHandle> voices = std::vector<ModBufferHandle>(8);
    ModBufferHandle global;

    // The setters capture this, so a Target has to stay where it was built; a copy's module would
    // go on filling the original's handles.
    Target()
    {
        std::vector<BasicModule::Setter> setters;
        // One setter per channel. AddInput calls them before it returns, so the handles are filled
        // once the constructor is done.
        for (size_t c = 0; c < voices.size(); ++c)
            setters.push_back([this, c](const ModBufferHandle& b) { voices[c] = b; });
        module.AddInput("Cutoff", setters, 8, kChunk);
        module.AddInput(
            "Gain", [this](const ModBufferHandle& b) { global = b; }, kChunk);
    }
};

TEST(BasicModule, InputsHandTheirBuffersOverAndStartUnwritten)
{
    Target t;
    for (const auto& b : t.voices) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->valid);
        EXPECT_EQ(b->values.size(), kChunk);
    }
    // The same shared buffer, not a copy, is returned by the lookup and held by the consumer.
    EXPECT_EQ(t.module.GetInputBuffer("Cutoff", 3), t.voices[3]);
    EXPECT_EQ(t.module.GetInputBuffer("Gain", 0), t.global);
    // Unknown names give neutral answers: null handles, empty strings and lists, operation 0 and
    // the range -1 to 1.
    EXPECT_FALSE(t.module.GetInputBuffer("Nope", 0));
    EXPECT_EQ(t.module.GetSlotLabel("Nope", 0), String());
    EXPECT_EQ(t.module.GetSlotOperation("Nope", 0), 0);
    EXPECT_EQ(t.module.GetOutputRange("Nope"), (std::pair {-1.0f, 1.0f}));
    EXPECT_FALSE(t.module.GetOutputMonitor("Nope"));
    EXPECT_TRUE(t.module.GetOutputChannels("Nope").empty());
    const auto inputs = t.module.GetInputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].first, String("Cutoff"));
    EXPECT_EQ(inputs[1].first, String("Gain"));
}

TEST(BasicModule, AnUnconnectedInputReadsZerosAndNeverCallsItsConsumer)
{
    Target t;
    int calls = 0;
    // Captures the counter by reference; a connected input would raise it once per voice channel
    // written in a chunk.
    t.module.SetInputConsumer("Cutoff", [&](float, float, const ModBufferHandle&, uint32_t) { ++calls; });
    t.module.Process(kChunk);
    EXPECT_EQ(calls, 0);
    for (const auto& b : t.voices) {
        EXPECT_FALSE(b->valid);
        EXPECT_EQ(b->values[0], 0.0f);
    }
}

// Slot k combines with the code stored on slot k - 1, whatever slot k - 1 holds.
TEST(BasicModule, SlotsCombineWithTheCodeOfTheSlotBefore)
{
    struct Case {
        std::vector<uint32_t> slots;
        std::array<int32_t, 3> codes;
        float expected;
    };
    // Sources 2, 3, 5 on slots 0, 1, 2 with amounts 1, 0.5, 2.
    const Case cases[] = {
        {{0, 1}, {0, 0, 0}, 2.0f + 1.5f},  {{0, 1}, {1, 0, 0}, 2.0f * 1.5f},
        {{0, 1}, {2, 0, 0}, 2.0f},         {{0, 1}, {3, 0, 0}, 1.5f},
        {{0, 2}, {1, 0, 0}, 2.0f + 10.0f}, // slot 1's code (add), not slot 0's
        {{0, 2}, {0, 1, 0}, 2.0f * 10.0f}, {{0, 1, 2}, {1, 3, 0}, std::min(2.0f * 1.5f, 10.0f)},
        {{0, 1}, {7, 0, 0}, 2.0f}, // an unknown code leaves the channel
    };
    // Scaled by their amounts, the sources contribute 2, 1.5 and 10. With codes 1 and 3 on three
    // slots, 2 x 1.5 = 3 is formed first and then min(3, 10) = 3. Codes 0 to 3 add, multiply, take
    // the larger and take the smaller.
    const float sources[] = {2.0f, 3.0f, 5.0f};
    const float amounts[] = {1.0f, 0.5f, 2.0f};
    for (const Case& c : cases) {
        Target t;
        // Codes and amounts go to all three slots, connected or not, because the code on an empty
        // slot 1 still decides how slot 2 combines.
        for (uint32_t k = 0; k < 3; ++k) {
            t.module.SetSlotOperation("Cutoff", k, c.codes[k]);
            t.module.SetSlotAmount("Cutoff", k, amounts[k]);
        }
        for (uint32_t k : c.slots)
            t.module.ConnectInput("Cutoff", k, Message({Constant(sources[k])}));
        t.module.Process(kChunk);
        // A single source channel feeds all eight voices; the first and last samples show that the
        // whole chunk was combined.
        for (const auto& b : t.voices) {
            ASSERT_TRUE(b->valid);
            EXPECT_FLOAT_EQ(b->values[0], c.expected);
            EXPECT_FLOAT_EQ(b->values[kChunk - 1], c.expected);
        }
    }
}

// A positive or zero amount keeps the source range and a negative one mirrors it, without scaling:
// 0 to 1 stays 0 to 1 at amount 2 and becomes -1 to 0 at amount -1.
TEST(BasicModule, TheRangeFollowsTheSignOfTheAmountOnly)
{
    struct Case {
        float amount;
        float min, max;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}, {-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        Target t;
        const ModuleInput* input = t.module.FindInput("Cutoff");
        // Before the first connection the range is inverted, with its minimum above its maximum.
        // After a connection has come and gone it is 0 to 0 instead.
        EXPECT_EQ(input->GetRangeMin(), 1.0f);
        EXPECT_EQ(input->GetRangeMax(), 0.0f);
        t.module.SetSlotAmount("Cutoff", 1, c.amount);
        t.module.ConnectInput("Cutoff", 1, Message({Constant(0.5f)}, nullptr, 0.0f, 1.0f));
        // The range is already current although Process has not run, so it does not wait for the
        // audio side.
        EXPECT_EQ(input->GetRangeMin(), c.min) << c.amount;
        EXPECT_EQ(input->GetRangeMax(), c.max) << c.amount;
        t.module.DisconnectInput("Cutoff", 1);
        EXPECT_EQ(input->GetRangeMin(), 0.0f);
        EXPECT_EQ(input->GetRangeMax(), 0.0f);
    }
    // Two slots: the union of their ranges.
    Target t;
    t.module.ConnectInput("Cutoff", 0, Message({Constant(0.5f)}, nullptr, 0.0f, 1.0f));
    t.module.SetSlotAmount("Cutoff", 2, -3.0f);
    t.module.ConnectInput("Cutoff", 2, Message({Constant(0.5f)}, nullptr, -1.0f, 1.0f));
    // Slot 2's range of -1 to 1 mirrors onto itself and contains slot 0's range of 0 to 1.
    EXPECT_EQ(t.module.FindInput("Cutoff")->GetRangeMin(), -1.0f);
    EXPECT_EQ(t.module.FindInput("Cutoff")->GetRangeMax(), 1.0f);
}

TEST(BasicModule, OneGlobalSourceFeedsEveryVoiceAndTheGateSkipsInactiveOnes)
{
    Target t;
    t.module.SetChannelGate([](uint32_t channel) { return channel != 3; });
    std::vector<uint32_t> consumed;
    t.module.SetInputConsumer("Cutoff", [&](float min, float max, const ModBufferHandle& b, uint32_t frames) {
        EXPECT_EQ(min, -1.0f);
        EXPECT_EQ(max, 1.0f);
        EXPECT_EQ(frames, kChunk);
        // The consumer receives a buffer but no channel number, so the channel is found by
        // comparing handles.
        for (uint32_t c = 0; c < 8; ++c)
            if (t.voices[c] == b)
                consumed.push_back(c);
    });
    t.module.ConnectInput("Cutoff", 0, Message({Constant(0.25f)}));
    t.module.Process(kChunk);
    for (uint32_t c = 0; c < 8; ++c) {
        // A gated channel is neither written nor consumed: its flag stays false and its values
        // stay zero.
        EXPECT_EQ(t.voices[c]->valid, c != 3) << c;
        EXPECT_EQ(t.voices[c]->values[5], c != 3 ? 0.25f : 0.0f) << c;
    }
    EXPECT_EQ(consumed, (std::vector<uint32_t> {0, 1, 2, 4, 5, 6, 7}));
}

TEST(BasicModule, PerVoiceSourcesPairVoiceByVoiceAndUnwrittenOnesAreSkipped)
{
    Target t;
    ModBufferList sources;
    // Source 2 holds 3.0 but is marked unwritten, so reading it by mistake would show as 3 instead
    // of 0. Unlike a single source, a list of six is not spread over the remaining voices.
    for (uint32_t c = 0; c < 6; ++c)
        sources.push_back(Constant(float(c + 1), kChunk, c != 2));
    t.module.ConnectInput("Cutoff", 0, Message(sources));
    t.module.Process(kChunk);
    for (uint32_t c = 0; c < 8; ++c) {
        const bool fed = c < 6 && c != 2; // channels past the source count stay unfed
        EXPECT_EQ(t.voices[c]->valid, fed) << c;
        EXPECT_EQ(t.voices[c]->values[0], fed ? float(c + 1) : 0.0f) << c;
    }
}

TEST(BasicModule, AGlobalTargetFollowsAPerVoiceSourceThroughItsMonitor)
{
    Target t;
    const ModBufferList voices = {Constant(1.0f), Constant(2.0f)};
    // The monitor's 7 differs from both voices, so the result tells which buffer was read.
    const ModBufferHandle monitor = Constant(7.0f);
    t.module.ConnectInput("Gain", 0, Message(voices, monitor));
    t.module.Process(kChunk);
    EXPECT_EQ(t.global->values[0], 7.0f);
}

TEST(BasicModule, ALengthMismatchEndsTheInputForTheChunk)
{
    Target t;
    int calls = 0;
    t.module.SetInputConsumer("Gain", [&](float, float, const ModBufferHandle&, uint32_t) { ++calls; });
    t.module.ConnectInput("Gain", 0, Message({Constant(1.0f)}));
    // This source has 16 samples where the input has 32. Slots are evaluated in order, so slot 0
    // has already written when this one stops the input, and the consumer is then not called.
    t.module.ConnectInput("Gain", 1, Message({Constant(1.0f, 16)}));
    t.module.Process(kChunk);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(t.global->valid); // slot 0 wrote before the mismatch stopped it
}

TEST(BasicModule, AShortChunkZeroesTheRestOfTheChannel)
{
    Target t;
    t.module.ConnectInput("Gain", 0, Message({Constant(1.0f)}));
    t.module.ConnectInput("Gain", 1, Message({Constant(2.0f)}));
    // Seventeen frames cover samples 0 to 16, where the two slots add up to 3. Sample 17 onwards
    // is zeroed, so no old values remain behind a short chunk.
    t.module.Process(17);
    EXPECT_EQ(t.global->values[16], 3.0f);
    EXPECT_EQ(t.global->values[17], 0.0f);
}

TEST(BasicModule, ConnectionsTakeHoldAtTheNextEvaluationAndTheLastDisconnectClears)
{
    Target t;
    t.module.ConnectInput("Gain", 0, Message({Constant(0.5f)}));
    // The connection is still queued here; the next Process takes it up before evaluating.
    EXPECT_FALSE(t.global->valid);
    t.module.Process(kChunk);
    EXPECT_EQ(t.global->values[0], 0.5f);

    // The UI side clears nothing: the buffers are the audio side's.
    t.module.DisconnectInput("Gain", 0);
    EXPECT_EQ(t.global->values[0], 0.5f);
    // The slot's label is empty at once, while the buffer keeps its values until the audio side
    // applies the change.
    EXPECT_EQ(t.module.GetSlotLabel("Gain", 0), String());
    t.module.ApplyPendingChanges();
    EXPECT_FALSE(t.global->valid);
    EXPECT_EQ(t.global->values[0], 0.0f);
    t.module.Process(kChunk);
    EXPECT_FALSE(t.global->valid);
}

// An input that stops being written is cleared once and then left alone; it is written
// and consumed again from the first chunk its source is written in.
TEST(BasicModule, AnInputWhoseSourceFallsSilentIsClearedAndWakesWhenItReturns)
{
    Target t;
    int calls = 0;
    t.module.SetInputConsumer("Cutoff", [&](float, float, const ModBufferHandle&, uint32_t) { ++calls; });
    const ModBufferHandle source = Constant(0.5f);
    t.module.ConnectInput("Cutoff", 0, Message({source}));
    // The call count is cumulative. A written chunk adds one call for each of the eight voices and
    // a silent chunk adds none, which gives 8, 8, 8, 16, 16.
    struct Step {
        bool written;
        int calls;
    };
    for (const Step& step : {Step {true, 8}, Step {false, 8}, Step {false, 8}, Step {true, 16}, Step {false, 16}}) {
        // The module shares this buffer, so changing its flag is how the source falls silent and
        // returns without a reconnection.
        source->valid = step.written;
        t.module.Process(kChunk);
        EXPECT_EQ(calls, step.calls);
        for (uint32_t c = 0; c < 8; ++c) {
            EXPECT_EQ(t.voices[c]->valid, step.written) << c;
            EXPECT_EQ(t.voices[c]->values[kChunk - 1], step.written ? 0.5f : 0.0f) << c;
        }
    }
}

TEST(BasicModule, ReplacedSourceListsAreReleasedOnTheUiSide)
{
    Target t;
    std::weak_ptr<ModBuffer> first;
    {
        // The local handle ends with this scope, leaving the module as the sole owner; the weak
        // pointer can then show when the buffer is freed.
        ModBufferHandle source = Constant(1.0f);
        first = source;
        t.module.ConnectInput("Gain", 0, Message({source}));
    }
    t.module.Process(kChunk);
    t.module.ConnectInput("Gain", 0, Message({Constant(2.0f)}));
    // Taking the new list up hands the old one back instead of freeing it.
    t.module.Process(kChunk);
    EXPECT_EQ(t.global->values[0], 2.0f);
    EXPECT_FALSE(first.expired());
    // The retired list is held until this call, so the old buffer is freed here and not inside
    // Process.
    t.module.ReleaseRetiredSources();
    EXPECT_TRUE(first.expired());
}

TEST(BasicModule, ManyChangesBeforeAnyEvaluationAreAllKeptInOrder)
{
    Target t;
    // The connections cycle through three slots, each replacing what its slot held before.
    for (int i = 0; i < 200; ++i)
        t.module.ConnectInput("Gain", uint32_t(i % 3), Message({Constant(float(i))}));
    // Whatever did not fit the queue waits on the UI side and follows as it drains.
    for (int round = 0; round < 10; ++round) {
        t.module.Process(kChunk);
        t.module.ReleaseRetiredSources();
    }
    // The last changes for slots 0, 1 and 2 are numbers 198, 199 and 197, so the sum is 594.
    // Losing or reordering a final change would give another total.
    EXPECT_FLOAT_EQ(t.global->values[0], 197.0f + 198.0f + 199.0f);
}

TEST(BasicModule, OutputMonitorsCopyTheCurrentChannelOnlyWithAProcessFunction)
{
    BasicModule lfo("LFO1");
    const ModBufferList voices = {Constant(1.0f), Constant(2.0f), Constant(3.0f)};
    lfo.AddOutput("Output", voices, 1, -1.0f, 1.0f);
    lfo.AddOutput("Single", Constant(9.0f), 2, 0.0f, 1.0f);
    EXPECT_EQ(lfo.GetOutputType("Output"), 1);
    EXPECT_EQ(lfo.GetOutputType("Single"), 2);
    EXPECT_EQ(lfo.GetOutputRange("Single"), (std::pair {0.0f, 1.0f}));
    const ModBufferHandle monitor = lfo.GetOutputMonitor("Output");
    ASSERT_TRUE(monitor);
    // The monitor is a buffer of its own: it starts unwritten although the voice buffers are
    // already valid.
    EXPECT_FALSE(monitor->valid);

    // Channel numbers start at 0, so the monitor should copy the third voice, which holds 3.
    lfo.SetCurrentChannel(2);
    lfo.Process(kChunk);
    EXPECT_FALSE(monitor->valid); // no process function: monitors stay as they are

    int processed = 0;
    lfo.SetProcessFunction([&](uint32_t frames) { processed += int(frames); });
    lfo.Process(kChunk);
    // A total of 32 shows that the function ran once, with the full frame count.
    EXPECT_EQ(processed, int(kChunk));
    EXPECT_TRUE(monitor->valid);
    EXPECT_EQ(monitor->values[0], 3.0f);
    // A single-channel output still reaches its monitor while the current channel is 2.
    EXPECT_EQ(lfo.GetOutputMonitor("Single")->values[0], 9.0f);
    EXPECT_EQ(lfo.GetOutputChannels("Output"), voices);
}

TEST(DelayModule, ReturnsItsFixedChannelsForAnyName)
{
    const ModBufferList channels = {Constant(1.0f), Constant(2.0f)};
    DelayModule delay("LFO1:delay", channels);
    EXPECT_EQ(delay.GetName(), String("LFO1:delay"));
    EXPECT_EQ(delay.GetOutputChannels("Output"), channels);
    // The name is ignored, so the channels come back even though HasOutput answers false;
    // HasOutput cannot be used to tell whether a delay module has channels.
    EXPECT_EQ(delay.GetOutputChannels("anything"), channels);
    EXPECT_FALSE(delay.HasInput("Output"));
    EXPECT_FALSE(delay.HasOutput("Output"));
    // Nothing is expected of the channels afterwards; the call just has to complete.
    delay.Process(kChunk);
}

} // namespace
