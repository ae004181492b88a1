#pragma once

#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "vesk/controllers/ModDragController.h"

namespace ModDragTest {

// What the editor's root view does with the drag controller's events: while it drags, the mouse
// goes to the controller.
struct ForwardingRoot : UI::Window {
    ForwardingRoot(UI::Frame* frame, UI::ModDragController& controller, int width, int height)
        : Window(frame, nullptr, "Root"), controller(controller)
    {
        SetBounds(0, 0, width, height);
        frame->SetRootWindow(this);
    }
    bool OnMouseUp(const UI::Point& point, unsigned) override
    {
        return controller.IsDragging() && controller.HandleMouseUp(GetFrame(), point);
    }
    bool OnMouseMove(const UI::Point&, unsigned) override
    {
        return controller.IsDragging() && controller.HandleMouseMove(GetFrame());
    }
    void OnMouseEnter() override
    {
        if (controller.IsDragging())
            controller.HandleMouseEnter(GetFrame());
    }
    void OnMouseLeave() override
    {
        if (controller.IsDragging())
            controller.HandleMouseLeave(GetFrame());
    }
    UI::ModDragController& controller;
};

} // namespace ModDragTest
