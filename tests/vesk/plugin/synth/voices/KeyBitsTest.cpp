// Test labels: threaded
#include "vesk/synth/voices/KeyBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using DSP::Vesk::KeyBits;

TEST(KeyBitsTest, KeysAtBothWordsEdgesStandOnTheirOwn)
{
    KeyBits keys;
    for (uint8_t note : {0, 63, 64, 127})
        keys.Press(note);
    keys.Release(63);
    const std::bitset<128> copy = keys.Copy();
    EXPECT_EQ(copy.count(), 3u);
    for (uint8_t note : {0, 64, 127}) {
        EXPECT_TRUE(copy.test(note)) << int(note);
        EXPECT_TRUE(keys.IsDown(note)) << int(note);
    }
    EXPECT_FALSE(keys.IsDown(63));
    EXPECT_FALSE(keys.IsDown(1));
    keys.ReleaseAll();
    EXPECT_TRUE(keys.Copy().none());
}

// The UI side copies the keys while the audio side presses and releases them (for the
// thread sanitizer). A key held throughout is in every copy.
TEST(KeyBitsTest, CopiesWhileAnotherThreadPlays)
{
    KeyBits keys;
    keys.Press(100);
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        for (uint32_t i = 0; !stop.load(); ++i) {
            const uint8_t note = uint8_t(i % 100);
            keys.Press(note);
            keys.Release(note);
        }
    });
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(keys.Copy().test(100));
    stop.store(true);
    audio.join();
    EXPECT_EQ(keys.Copy().count(), 1u);
}

} // namespace
