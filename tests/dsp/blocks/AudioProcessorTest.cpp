/*
 * Checks how the base processor reacts to block sizes. Process compares the frame count with the
 * prepared maximum and, when it is larger, calls the virtual Prepare again with the old channels
 * and setting. A recording subclass makes these calls visible.
 */
#include "dsp/blocks/AudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every Prepare the base makes, as a derived processor sizing buffers would.
class RecordingProcessor : public DSP::AudioProcessor {
public:
    struct Call {
        int32_t channels, setting, maxBlock;
    };

    // The parameter hides the base member of the same name; the base call stores the value.
    void Prepare(int32_t channels, int32_t setting, int32_t maxBlock) override
    {
        AudioProcessor::Prepare(channels, setting, maxBlock);
        prepares.push_back({channels, setting, maxBlock});
    }

    void Process(float* const* input, int32_t frames, float* const* output) override
    {
        // The base runs first, because it may grow the block; maxBlock is read afterwards and so
        // shows the size a derived step would work with.
        AudioProcessor::Process(input, frames, output);
        blockSeenAtProcess = maxBlock;
    }

    std::vector<Call> prepares;
    // Stays at -1 until Process has run.
    int32_t blockSeenAtProcess = -1;
};

TEST(AudioProcessorTest, ProcessGrowsTheBlockBeforeProcessingAndKeepsChannelsAndSetting)
{
    RecordingProcessor processor;
    processor.Prepare(2, 48000, 64);
    float left[200] = {}, right[200] = {};
    float* channels[] = {left, right};

    processor.Process(channels, 64, nullptr);
    ASSERT_EQ(processor.prepares.size(), 1u) << "a block that fits must not re-prepare";

    processor.Process(channels, 200, channels);
    ASSERT_EQ(processor.prepares.size(), 2u);
    EXPECT_EQ(processor.prepares[1].channels, 2);
    EXPECT_EQ(processor.prepares[1].setting, 48000);
    EXPECT_EQ(processor.prepares[1].maxBlock, 200);
    EXPECT_EQ(processor.blockSeenAtProcess, 200) << "the derived step must see the grown block";

    processor.Process(channels, 100, nullptr);
    EXPECT_EQ(processor.prepares.size(), 2u) << "a smaller block keeps the larger preparation";
    EXPECT_EQ(processor.GetMaxBlock(), 200);
}

TEST(AudioProcessorTest, ZeroFramesOnAnUnpreparedProcessorDoesNothing)
{
    RecordingProcessor processor;
    // Zero frames do not exceed the initial maximum, so nothing is prepared and the null buffers
    // must not be read.
    processor.Process(nullptr, 0, nullptr);
    EXPECT_TRUE(processor.prepares.empty());
    processor.Reset();
    EXPECT_EQ(processor.GetChannels(), 0);
}

} // namespace
