#include "ui/core/WindowAnimator.h"

#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <cmath>

namespace UI {

namespace {

void PlaceAt(Window* window, const Rect& rect)
{
    window->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
}

int Tween(int start, int end, float fraction)
{
    if (start == end)
        return start;
    const float value = static_cast<float>(start) + fraction * (static_cast<float>(end) - static_cast<float>(start));
    return static_cast<int>(std::round(value)); // halves away from zero
}

} // namespace

uint32_t WindowAnimator::Now() const
{
    return Native::PlatformSupportFactory::Instance().GetTickCount();
}

int WindowAnimator::Store(Animation animation)
{
    int id = 1;
    for (const auto& entry : animations_) {
        if (entry.first != id)
            break;
        ++id;
    }
    animation.startTime = Now();
    if (animation.after == 0)
        animation.after.reset();
    animations_.emplace(id, std::move(animation));
    return id;
}

int WindowAnimator::Begin(Animation animation, bool force, const std::function<void(bool atEnd)>& apply)
{
    if (animation.window == nullptr)
        return 0;
    if ((!enabled_ && !force) || animation.duration == 0) {
        apply(true);
        if (animation.completion)
            animation.completion();
        return 0;
    }
    apply(false);
    return Store(std::move(animation));
}

// The fields every kind of animation shares.
WindowAnimator::Animation WindowAnimator::MakeAnimation(std::optional<int> tag, Window* window, uint32_t duration,
                                                        std::optional<int> after, Completion completion)
{
    Animation animation;
    animation.tag = tag;
    animation.after = after;
    animation.duration = duration;
    animation.window = window;
    animation.completion = std::move(completion);
    return animation;
}

int WindowAnimator::AnimateBounds(std::optional<int> tag, Window* window, uint32_t duration, const Rect& start,
                                  const Rect& end, std::optional<int> after, Completion completion, bool force)
{
    Animation animation = MakeAnimation(tag, window, duration, after, std::move(completion));
    animation.bounds = true;
    animation.startRect = start;
    animation.endRect = end;
    return Begin(std::move(animation), force, [&](bool atEnd) { PlaceAt(window, atEnd ? end : start); });
}

int WindowAnimator::AnimateValue(std::optional<int> tag, Window* window, uint32_t duration, float start, float end,
                                 std::optional<int> after, Completion completion, bool force)
{
    Animation animation = MakeAnimation(tag, window, duration, after, std::move(completion));
    animation.bounds = false;
    animation.startValue = start;
    animation.endValue = end;
    return Begin(std::move(animation), force, [&](bool atEnd) { window->SetAnimationValue(atEnd ? end : start); });
}

void WindowAnimator::CancelChain(int id)
{
    std::vector<int> followers;
    for (const auto& [key, animation] : animations_) {
        if (animation.after == id)
            followers.push_back(key);
    }
    for (int follower : followers) {
        if (animations_.erase(follower) != 0)
            CancelChain(follower);
    }
}

void WindowAnimator::ResumeWaiting(int id, uint32_t now)
{
    for (auto& [key, animation] : animations_) {
        if (animation.after == id) {
            animation.after.reset();
            animation.startTime = now;
        }
    }
}

void WindowAnimator::Stop(int id, bool cancelFollowers)
{
    if (id == 0)
        return;
    if (cancelFollowers)
        CancelChain(id);
    else
        ResumeWaiting(id, Now());
    const auto found = animations_.find(id);
    if (found == animations_.end())
        return;
    Completion completion = std::move(found->second.completion);
    animations_.erase(found);
    if (completion)
        completion();
}

int WindowAnimator::CountWithTag(std::optional<int> tag) const
{
    int count = 0;
    for (const auto& entry : animations_)
        count += entry.second.tag == tag ? 1 : 0;
    return count;
}

void WindowAnimator::RemoveWithTag(std::optional<int> tag)
{
    std::erase_if(animations_, [&tag](const auto& entry) { return entry.second.tag == tag; });
}

void WindowAnimator::RemoveWindow(Window* window)
{
    std::vector<int> removed;
    for (const auto& [key, animation] : animations_) {
        if (animation.window == window)
            removed.push_back(key);
    }
    for (int id : removed) {
        animations_.erase(id);
        CancelChain(id);
    }
}

void WindowAnimator::Tick()
{
    if (animations_.empty())
        return;
    const uint32_t now = Now();
    std::vector<int> finished;
    // By id, looked up afresh each step: a window's hooks may stop or add animations.
    for (auto it = animations_.begin(); it != animations_.end();) {
        const int id = it->first;
        Animation& a = it->second;
        // Signed distance on the wrapping clock: a start later than now has not begun.
        const auto elapsedSigned = static_cast<int32_t>(now - a.startTime);
        if (!a.after && elapsedSigned >= 0) {
            const auto elapsed = static_cast<uint32_t>(elapsedSigned);
            const uint32_t span = std::max(a.duration, elapsed);
            const float fraction = span == 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(span);
            Window* window = a.window;
            if (elapsed >= a.duration)
                finished.push_back(id);
            if (a.bounds) {
                const int left = Tween(a.startRect.left, a.endRect.left, fraction);
                const int right = Tween(a.startRect.right, a.endRect.right, fraction);
                const int top = Tween(a.startRect.top, a.endRect.top, fraction);
                const int bottom = Tween(a.startRect.bottom, a.endRect.bottom, fraction);
                window->SetBounds(left, top, right - left + 1, bottom - top + 1);
            } else {
                window->SetAnimationValue(a.startValue + fraction * (a.endValue - a.startValue));
            }
        }
        it = animations_.upper_bound(id);
    }
    for (int id : finished) {
        ResumeWaiting(id, now);
        const auto found = animations_.find(id);
        if (found == animations_.end())
            continue;
        Completion completion = std::move(found->second.completion);
        animations_.erase(found);
        if (completion)
            completion();
    }
}

} // namespace UI
