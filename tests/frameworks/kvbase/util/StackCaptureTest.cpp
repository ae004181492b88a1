#include "kvbase/util/StackCapture.h"
#include "platform/os/StackCapture.h"

#include <gtest/gtest.h>

namespace {

struct Capture {
    void* frames[64];
    int count;
    void* callerReturn; // where Capturer returns to
};

PLATFORM_OWN_FRAME void Capturer(Capture& capture, int maximum, const void* stop)
{
    capture.callerReturn = __builtin_extract_return_addr(__builtin_return_address(0));
    capture.count = Util::CaptureStackFrames(maximum, capture.frames, stop);
    __asm__ volatile("" ::: "memory"); // keep the call above from becoming a tail call
}

PLATFORM_OWN_FRAME void Outer(Capture& capture, int maximum, const void* stop)
{
    Capturer(capture, maximum, stop);
    __asm__ volatile("" ::: "memory");
}

TEST(StackCaptureTest, StartsInTheCallerAndEndsWithZero)
{
    Capture capture {};
    Outer(capture, 64, nullptr);
    ASSERT_GE(capture.count, 3);
    ASSERT_LE(capture.count, 64);
    // frames[0] lies in Capturer, frames[1] is where Capturer returns to in Outer.
    EXPECT_NE(capture.frames[0], nullptr);
    EXPECT_EQ(capture.frames[1], capture.callerReturn);
    EXPECT_EQ(capture.frames[capture.count - 1], nullptr);
    for (int i = 0; i < capture.count - 1; ++i)
        EXPECT_NE(capture.frames[i], nullptr) << i;
}

TEST(StackCaptureTest, MaximumCountsTheClosingZero)
{
    const struct {
        int maximum;
        int count;
    } cases[] = {{3, 3}, {2, 2}, {1, 1}};
    for (const auto& c : cases) {
        Capture capture {};
        for (void*& f : capture.frames)
            f = reinterpret_cast<void*>(1);
        Outer(capture, c.maximum, nullptr);
        EXPECT_EQ(capture.count, c.count) << c.maximum;
        EXPECT_EQ(capture.frames[c.count - 1], nullptr) << c.maximum;
        EXPECT_EQ(capture.frames[c.count], reinterpret_cast<void*>(1)) << "wrote past the maximum " << c.maximum;
    }
}

TEST(StackCaptureTest, NoRoomWritesNothing)
{
    void* slot = reinterpret_cast<void*>(1);
    EXPECT_EQ(Util::CaptureStackFrames(0, &slot), 0);
    EXPECT_EQ(Util::CaptureStackFrames(-4, &slot), 0);
    EXPECT_EQ(slot, reinterpret_cast<void*>(1));
}

TEST(StackCaptureTest, StopsAfterTheStopAddress)
{
    Capture full {};
    Outer(full, 64, nullptr);
    ASSERT_GE(full.count, 4);
    Capture stopped {};
    Outer(stopped, 64, full.frames[1]);
    EXPECT_EQ(stopped.count, 3);
    EXPECT_EQ(stopped.frames[1], full.frames[1]);
    EXPECT_EQ(stopped.frames[2], nullptr);
}

} // namespace
