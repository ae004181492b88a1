#pragma once

#include <cstdint>

namespace UI::Messages {

// The toolkit's private window messages, registered while static data is initialised so every
// module of the process agrees on them. Any thread.
uint32_t SimpleTimerTick();             // "Tolvane_WM_KV_SIMPLETIMER_NORMAL_PRIORITY_TICK"
uint32_t CanvasUpdate();                // "Tolvane_WM_KV_CANVAS_UPDATE"
uint32_t CanvasCloseHostWindow();       // "Tolvane_WM_KV_CANVAS_CLOSE_HOSTWINDOW"
uint32_t CanvasSyncAccessibilityTree(); // "Tolvane_WM_KV_CANVAS_SYNC_ACCESSIBILITY_TREE"
uint32_t AudioCustom();                 // "ZoRiduz_WM_KV_AUDIO_CUSTOM"
uint32_t AudioReinstantiate();          // "ZoRiduz_WM_KV_AUDIO_REINSTANTIATE"

// Coalesces posts of one message: a request posts only while none is pending or the pending one
// was posted 3000 ms ago or more (it may have been lost). UI thread.
class CoalescedPost {
public:
    static constexpr uint32_t kResendAfterMs = 3000;
    // True when the caller is to post now; then the post is pending from now.
    bool ShouldPost(uint32_t now);
    // The message was handled.
    void Clear() { pending_ = false; }
    bool IsPending() const { return pending_; }

private:
    bool pending_ = false;
    uint32_t postedAt_ = 0;
};

} // namespace UI::Messages
