#pragma once

#include "ui/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace UI {

class Frame;
class Window;

// Moves windows and fades their animation values over time for one frame. Animations have
// small ids (the smallest free one from 1), an optional tag for group queries, may wait for
// another animation to finish, and may run a completion. The frame's tick advances them on the
// platform's 32-bit millisecond clock. UI thread only.
class WindowAnimator {
public:
    using Completion = std::function<void()>;

    explicit WindowAnimator(Frame* frame) : frame_(frame) {}
    Frame* GetFrame() const { return frame_; }
    WindowAnimator(const WindowAnimator&) = delete;
    WindowAnimator& operator=(const WindowAnimator&) = delete;

    // 0 when applied at once (disabled and not forced, or a duration of 0): the window is at
    // the end and the completion has run.
    int AnimateBounds(std::optional<int> tag, Window* window, uint32_t duration, const Rect& start, const Rect& end,
                      std::optional<int> after, Completion completion, bool force);
    int AnimateValue(std::optional<int> tag, Window* window, uint32_t duration, float start, float end,
                     std::optional<int> after, Completion completion, bool force);
    // Runs the animation's completion and removes it, the window staying where it got to.
    // Followers are cancelled with cancelFollowers, else released to count from now.
    void Stop(int id, bool cancelFollowers);
    int CountWithTag(std::optional<int> tag) const;
    // No completions run; followers are left waiting.
    void RemoveWithTag(std::optional<int> tag);
    // Drops the window's animations without completions and cancels their followers.
    void RemoveWindow(Window* window);
    void Tick();

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsFocusAnimationEnabled() const { return focusAnimationEnabled_; }
    void SetFocusAnimationEnabled(bool enabled) { focusAnimationEnabled_ = enabled; }
    bool Contains(int id) const { return animations_.count(id) != 0; }
    size_t Count() const { return animations_.size(); }

private:
    struct Animation {
        std::optional<int> tag;
        std::optional<int> after;
        uint32_t startTime = 0;
        uint32_t duration = 0;
        Window* window = nullptr;
        bool bounds = true;
        Rect startRect;
        Rect endRect;
        float startValue = 0;
        float endValue = 0;
        Completion completion;
    };

    // Applies the end at once (0) or the start (a new id), as the animator's state says.
    static Animation MakeAnimation(std::optional<int> tag, Window* window, uint32_t duration, std::optional<int> after,
                                   Completion completion);
    int Begin(Animation animation, bool force, const std::function<void(bool atEnd)>& apply);
    int Store(Animation animation);
    uint32_t Now() const;
    void CancelChain(int id);
    void ResumeWaiting(int id, uint32_t now);

    Frame* frame_;
    bool enabled_ = true;
    bool focusAnimationEnabled_ = true;
    std::map<int, Animation> animations_;
};

} // namespace UI
