/*
 * Draws in memory and puts the finished rectangles on screen through the current window system.
 * Surfaces use the window system's own memory when it offers some, and otherwise come from the
 * memory context. Both ways of presenting go through PutRects, and when it returns false the
 * rectangles are handed to the failure handler, if one is set.
 */
#include "ui/core/PresentDrawContext.h"

#include "platform/window/WindowSystem.h"
#include "ui/core/DIBSection.h"

namespace UI {

PresentDrawContext::PresentDrawContext(const String& name)
    : MemoryDrawContext(String("%1 Memory DrawContext").Arg(name))
{
}

std::shared_ptr<Native::DIBSection> PresentDrawContext::MakeSurface(const Size& size)
{
    if (auto memory = Platform::Window::WindowSystem::Current().AllocateSurface(size.width, size.height))
        return std::make_shared<Native::DIBSection>(size.width, size.height, std::move(memory));
    return MemoryDrawContext::MakeSurface(size);
}

bool PresentDrawContext::PutRects(const std::vector<Rect>& rects, Native::NativeWindow window)
{
    // Having no surface or no pixels counts as a failed present, so the caller reports the
    // rectangles.
    const auto& surface = GetSurface();
    if (!surface || surface->Pixels() == nullptr)
        return false;
    std::vector<Platform::Window::Rect> list;
    list.reserve(rects.size());
    // The sides go over in the order left, right, top, bottom.
    for (const Rect& rect : rects)
        list.push_back({rect.left, rect.right, rect.top, rect.bottom});
    const Point offset = GetDeviceOffset();
    return Platform::Window::WindowSystem::Current().Present(
        window, {surface->Pixels(), surface->Width(), surface->Height(), surface->Stride()}, list,
        {offset.x, offset.y});
}

void PresentDrawContext::Present(const std::vector<Rect>& rects, Native::NativeWindow window,
                                 Native::NativeDeviceContext)
{
    // An empty list is not a failure: nothing is put and the handler is not called.
    if (!rects.empty() && !PutRects(rects, window) && presentFailed_)
        presentFailed_(rects);
    // The memory context's end of a present (the remembered size is reset).
    MemoryDrawContext::Present({}, window);
}

void PresentDrawContext::PresentRect(const Rect& rect, Native::NativeWindow window, Native::NativeDeviceContext)
{
    if (!PutRects({rect}, window) && presentFailed_)
        presentFailed_({rect});
}

} // namespace UI
