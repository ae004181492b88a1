/*
 * Turns message names into numeric ids, registering each through the window system once and
 * caching the result in a static per table index. The file-level objects call the public functions
 * during static initialisation, so later calls just read the cached ids. CoalescedPost is separate
 * and only decides whether a post is due.
 */
#include "ui/core/RegisteredMessages.h"

#include "platform/window/WindowSystem.h"

namespace UI::Messages {

namespace {

// The order is fixed by the indices passed to Registered below.
constexpr const char* kNames[] = {
    "Tolvane_WM_KV_SIMPLETIMER_NORMAL_PRIORITY_TICK",
    "Tolvane_WM_KV_CANVAS_UPDATE",
    "Tolvane_WM_KV_CANVAS_CLOSE_HOSTWINDOW",
    "Tolvane_WM_KV_CANVAS_SYNC_ACCESSIBILITY_TREE",
    "ZoRiduz_WM_KV_AUDIO_CUSTOM",
    "ZoRiduz_WM_KV_AUDIO_REINSTANTIATE",
};

template <size_t Index> uint32_t Registered()
{
    static const uint32_t id = Platform::Window::WindowSystem::RegisterMessage(kNames[Index]);
    return id;
}

// Registered before any other code of the library runs.
const struct TimerMessages {
    TimerMessages() { SimpleTimerTick(); }
} timerMessages;

const struct CanvasMessages {
    CanvasMessages()
    {
        CanvasUpdate();
        CanvasCloseHostWindow();
        CanvasSyncAccessibilityTree();
    }
} canvasMessages;

const struct AudioMessages {
    AudioMessages()
    {
        AudioCustom();
        AudioReinstantiate();
    }
} audioMessages;

} // namespace

uint32_t SimpleTimerTick()
{
    return Registered<0>();
}
uint32_t CanvasUpdate()
{
    return Registered<1>();
}
uint32_t CanvasCloseHostWindow()
{
    return Registered<2>();
}
uint32_t CanvasSyncAccessibilityTree()
{
    return Registered<3>();
}
uint32_t AudioCustom()
{
    return Registered<4>();
}
uint32_t AudioReinstantiate()
{
    return Registered<5>();
}

bool CoalescedPost::ShouldPost(uint32_t now)
{
    // Unsigned subtraction survives the counter's wrap: posted at 0xFFFFFF00 and asked at 0x100
    // gives 512 ms, still pending.
    if (pending_ && now - postedAt_ < kResendAfterMs)
        return false;
    pending_ = true;
    postedAt_ = now;
    return true;
}

} // namespace UI::Messages
