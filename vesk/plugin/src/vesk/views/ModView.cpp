/*
 * Builds the mod console window through a creator function registered at run time, or returns a
 * hidden plain Window while none is set; the atomic pointer holds that registration.
 */
#include "vesk/views/ModView.h"

#include "ui/core/Window.h"

#include <atomic>

namespace UI {

namespace {

std::atomic<ModView::ConsoleCreator> gConsoleCreator{nullptr};

} // namespace

void ModView::SetModConsoleCreator(ConsoleCreator creator) { gConsoleCreator.store(creator); }

Window* ModView::CreateModConsoleView(Frame* frame, Window* parent, const String& name)
{
    if (const ConsoleCreator creator = gConsoleCreator.load())
        return creator(frame, parent, name);
    auto* window = new Window(frame, parent, name);
    window->Hide();
    return window;
}

} // namespace UI
