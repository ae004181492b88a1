/*
 * Gives the modulation drag tests a root window that passes mouse events to the controller while a
 * drag runs, and a target that writes down what reaches it. A release travels from the root to the
 * controller and on to the target, which reads the source back from the controller; a system drop
 * brings its data along instead. Both windows keep references, so the controller and the log must
 * outlive them.
 */
#pragma once

#include "ui/core/DragDrop.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "vesk/controllers/ModDragController.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // When idle the short circuit returns false and the event counts as unhandled. The root sits
    // at (0, 0), so the event's position needs no conversion to frame coordinates.
    bool OnMouseUp(const UI::MouseEvent& event) override
    {
        return controller.IsDragging() && controller.HandleMouseUp(GetFrame(), event.position);
    }
    bool OnMouseMove(const UI::MouseEvent&) override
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

using Log = std::vector<std::string>;

// A modulation target: logs the source it can read on a release ("release <name> <type>") and
// the data of drops ("drop <name> <type>").
struct Target : UI::Window {
    Target(UI::Frame* frame, UI::Window* parent, UI::ModDragController& controller, Log& log, const UI::Rect& rect)
        : Window(frame, parent, "Target"), controller(controller), log(log)
    {
        SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
        SetAcceptedDragTypes({UI::ModDragController::kSourceTypeFormat, UI::ModDragController::kSourceNameFormat});
    }
    // A dash stands for a missing name or type, so a source cleared too early shows up as "release
    // - -".
    bool OnMouseUp(const UI::MouseEvent&) override
    {
        const auto name = controller.GetSource();
        const auto type = controller.GetSourceType();
        log.push_back("release " + std::string(name ? name->CStr() : "-") + " " +
                      (type ? std::to_string(static_cast<unsigned>(*type)) : "-"));
        return true;
    }
    // The type must arrive as exactly one byte; other lengths are logged as "?".
    bool OnDrop(int, int, const UI::Native::DragInfo& info) override
    {
        std::vector<uint8_t> bytes;
        String text;
        info.GetBytes(UI::ModDragController::kSourceTypeFormat, bytes);
        info.GetText(UI::ModDragController::kSourceNameFormat, text);
        log.push_back("drop " + std::string(text.CStr()) + " " + (bytes.size() == 1 ? std::to_string(bytes[0]) : "?"));
        return true;
    }
    UI::ModDragController& controller;
    Log& log;
};

} // namespace ModDragTest
