#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <optional>

namespace UI {

// Child windows on top of each other, each registered under an id, of which one is shown: the
// pages of a paged panel. Children created inside the stack (a layout file's) register
// themselves in creation order and are sized to the stack. UI thread only.
class WindowStack : public Window {
public:
    WindowStack(Frame* frame, Window* parent, const String& name);
    ~WindowStack() override;

    boost::signals2::signal<void(unsigned)> IdShown;
    boost::signals2::signal<void(Window*)> WindowShown;

    // Re-parents the window to the stack when needed and registers it under the id, or one more
    // than the largest registered id. The first window is shown, later ones hidden. An id already
    // taken leaves the window a child but unregistered (see the diagnostic). Never resizes it.
    void AddWindow(Window* window, std::optional<unsigned> id = std::nullopt);
    Window* GetWindow(unsigned id) const;
    std::optional<unsigned> FindId(const Window* window) const;
    // Shows the window when registered and hides every other; a null or unknown window hides all.
    void ShowWindow(Window* window);
    void ShowId(unsigned id) { ShowWindow(GetWindow(id)); }

    void OnChildAdded(Window* child) override;
    void OnChildRemoved(Window* child) override;
    void OnBoundsChanged() override;

private:
    void Forget(const Window* window);

    std::map<unsigned, Window*> windows_;
    bool adding_ = false;
};

} // namespace UI
