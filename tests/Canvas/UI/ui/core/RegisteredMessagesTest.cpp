/*
 * Checks that the registered window messages have distinct numbers in the registered range, and
 * that a coalesced post is repeated only once it was handled or has grown old.
 */
#include "ui/core/RegisteredMessages.h"

#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace UI::Messages;

TEST(RegisteredMessages, SixDistinctNumbersSharedWithEveryoneRegisteringTheName)
{
    // A set drops duplicates, so two messages sharing a number would leave fewer than six entries.
    const std::set<uint32_t> ids {SimpleTimerTick(),       CanvasUpdate(),
                                  CanvasCloseHostWindow(), CanvasSyncAccessibilityTree(),
                                  AudioCustom(),           AudioReinstantiate()};
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_GE(*ids.begin(), Platform::Window::kFirstRegisteredMessage);
    EXPECT_EQ(Platform::Window::WindowSystem::RegisterMessage("ZoRiduz_WM_KV_AUDIO_REINSTANTIATE"),
              AudioReinstantiate());
}

struct Request {
    uint32_t at;
    bool handledBefore;
    bool posts;
};

TEST(RegisteredMessages, RequestsCoalesceUntilHandledOrStale)
{
    // Ticks near the 32-bit wrap: the age is an unsigned difference.
    const uint32_t base = 0xFFFFF000u;
    const std::vector<Request> timeline {
        {0, false, true},     {10, false, false}, {2999, false, false}, {3000, false, true},
        {3010, false, false}, {3020, true, true}, {3030, false, false},
    };
    // Age counts from the last accepted post: the refusals at 10 and 2999 do not restart it, so
    // 3000 posts again. Clear lets 3020 post only 20 ticks later.
    CoalescedPost post;
    for (const Request& request : timeline) {
        if (request.handledBefore)
            post.Clear();
        EXPECT_EQ(post.ShouldPost(base + request.at), request.posts) << "at " << request.at;
    }
}
