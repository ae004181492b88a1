#pragma once

// A frame over a shown, focused headless window at (100, 50) on the screen, 400 x 200, for
// controls that open the inline edit box; keys typed into it are scripted before the edit runs.

#include "Canvas/UI/support/HeadlessWindows.h"
#include "platform/window/Messages.h"
#include "ui/core/Frame.h"

#include <memory>
#include <string_view>

struct EditingFrame {
    EditingFrame(HeadlessWindows& windows, UI::Canvas& canvas) : windows_(windows)
    {
        Platform::Window::WindowDescription description;
        description.rect = {100, 499, 50, 249};
        parent = windows->CreateWindow(
            description, [](Platform::Window::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(parent, true, true);
        windows->SetFocus(parent);
        frame = std::make_unique<UI::Frame>(&canvas, parent);
    }
    ~EditingFrame()
    {
        frame.reset();
        windows_->DestroyWindow(parent);
    }
    EditingFrame(const EditingFrame&) = delete;
    EditingFrame& operator=(const EditingFrame&) = delete;

    // Select-all is the edit's start, so the text replaces what it showed; Return accepts.
    void TypeAndAccept(std::u16string_view text) { Type(text, Platform::Window::VK_RETURN, u"\r"); }
    void TypeAndCancel(std::u16string_view text) { Type(text, Platform::Window::VK_ESCAPE, u"\x1b"); }

    Platform::Window::Handle parent = 0;
    std::unique_ptr<UI::Frame> frame;

private:
    void Type(std::u16string_view text, uint32_t endKey, std::u16string endText)
    {
        using Platform::Window::DeviceEvent;
        for (const char16_t c : text) {
            uint32_t key = c >= u'a' && c <= u'z' ? 'A' + (c - u'a') : c >= u'A' && c <= u'Z' ? uint32_t(c) : c;
            if (c == u',')
                key = Platform::Window::VK_OEM_COMMA;
            else if (c == u'.')
                key = Platform::Window::VK_OEM_PERIOD;
            else if (c == u' ')
                key = Platform::Window::VK_SPACE;
            windows_->Script({DeviceEvent::KeyDown(key, std::u16string(1, c))});
            windows_->Script({DeviceEvent::KeyUp(key)});
        }
        windows_->Script({DeviceEvent::KeyDown(endKey, std::move(endText))});
        windows_->Script({DeviceEvent::KeyUp(endKey)});
    }

    HeadlessWindows& windows_;
};
