#include "ui/composite/WindowStack.h"

namespace UI {

WindowStack::WindowStack(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

WindowStack::~WindowStack()
{
    // The children go with the window base, after this part: nothing may look them up then.
    adding_ = true;
    windows_.clear();
}

void WindowStack::AddWindow(Window* window, std::optional<unsigned> id)
{
    if (window == nullptr || window == this)
        return;
    // The child hooks run inside SetParent and must leave this to us.
    const bool wasAdding = adding_;
    adding_ = true;
    if (window->GetParent() != this)
        window->SetParent(this, nullptr);
    // A window that cannot become a child (an ancestor, another frame's) is never held: nothing
    // would tell us when it goes.
    if (window->GetParent() != this) {
        adding_ = wasAdding;
        return;
    }
    Forget(window);
    const unsigned chosen = id ? *id : windows_.empty() ? 0u : windows_.rbegin()->first + 1;
    if (windows_.count(chosen) != 0) {
        // Otherwise the page would just never show, with nothing to say why.
        SetDiagnostic(String("ID %1 is not unique").ArgInt64(chosen));
        adding_ = wasAdding;
        return;
    }
    if (windows_.empty())
        window->Show();
    else
        window->Hide();
    windows_[chosen] = window;
    adding_ = wasAdding;
}

Window* WindowStack::GetWindow(unsigned id) const
{
    const auto found = windows_.find(id);
    return found != windows_.end() ? found->second : nullptr;
}

std::optional<unsigned> WindowStack::FindId(const Window* window) const
{
    for (const auto& [id, registered] : windows_)
        if (registered == window)
            return id;
    return std::nullopt;
}

void WindowStack::ShowWindow(Window* window)
{
    const std::optional<unsigned> id = FindId(window);
    for (const auto& [key, registered] : windows_)
        if (registered != window)
            registered->Hide();
    if (id) {
        window->Show();
        IdShown(*id);
    }
    WindowShown(window);
}

void WindowStack::OnChildAdded(Window* child)
{
    if (adding_)
        return;
    child->SetBounds(0, 0, Width(), Height());
    AddWindow(child);
}

void WindowStack::OnChildRemoved(Window* child)
{
    if (!adding_)
        Forget(child);
}

void WindowStack::OnBoundsChanged()
{
    for (const auto& [id, window] : windows_)
        window->SetBounds(0, 0, Width(), Height());
}

void WindowStack::Forget(const Window* window)
{
    if (const std::optional<unsigned> id = FindId(window))
        windows_.erase(*id);
}

} // namespace UI
