#pragma once

#include "ui/core/MemoryDrawContext.h"

#include <functional>
#include <optional>

namespace UI {

// The drawing context of host windows: draws as the memory context and presents the surface
// through the window layer, each rectangle at rectangle + device offset. UI thread only.
class PresentDrawContext : public MemoryDrawContext {
public:
    // Named "<name> Memory DrawContext".
    explicit PresentDrawContext(const String& name);

    void Present(const std::vector<Rect>& rects, Native::NativeWindow window,
                 Native::NativeDeviceContext deviceContext = 0) override;
    // Puts one exposed rectangle.
    void PresentRect(const Rect& rect, Native::NativeWindow window, Native::NativeDeviceContext deviceContext) override;
    // The window layer does not report the display's rate.
    std::optional<double> GetRefreshRate() const { return std::nullopt; }

    // Gets the rectangles of a present that failed, so their owner can invalidate them again
    // instead of losing them.
    void SetPresentFailedHandler(std::function<void(const std::vector<Rect>&)> handler)
    {
        presentFailed_ = std::move(handler);
    }

protected:
    // In the window system's presentable memory when it has some.
    std::shared_ptr<Native::DIBSection> MakeSurface(const Size& size) override;

private:
    bool PutRects(const std::vector<Rect>& rects, Native::NativeWindow window);

    std::function<void(const std::vector<Rect>&)> presentFailed_;
};

} // namespace UI
