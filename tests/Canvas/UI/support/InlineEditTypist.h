#pragma once

// The user of an inline edit on the private X server. From a connection of its own it types the
// keys once the keyboard is on a child of the host window (the edit), while the edit runs its own
// loop on the test's thread. An edit still running when the bound has passed (it opened late, or
// never had the keys, or never took them) is cancelled, again until it ends: a post is for any
// thread, so the test fails instead of waiting forever.

#include "platform/window/Messages.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

class InlineEditTypist {
public:
    static constexpr std::chrono::seconds kBound {30};

    InlineEditTypist(unsigned long host, Platform::Window::Handle native, std::vector<KeySym> keys)
        : thread_([this, host, native, keys = std::move(keys)] { Run(host, native, keys); })
    {
    }
    ~InlineEditTypist() { Finish(); }
    InlineEditTypist(const InlineEditTypist&) = delete;
    InlineEditTypist& operator=(const InlineEditTypist&) = delete;

    // The edit has ended: no more cancelling.
    void Finish()
    {
        ended_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Typed() const { return typed_; }

private:
    static bool EditHasTheKeys(Display* keyboard, unsigned long host)
    {
        ::Window focus = 0, root = 0, parent = 0, *children = nullptr;
        int revert = 0;
        unsigned count = 0;
        XGetInputFocus(keyboard, &focus, &revert);
        const bool edit = focus != None && focus != PointerRoot &&
                          XQueryTree(keyboard, focus, &root, &parent, &children, &count) != 0 && parent == host;
        if (children != nullptr)
            XFree(children);
        return edit;
    }

    void Run(unsigned long host, Platform::Window::Handle native, const std::vector<KeySym>& keys)
    {
        Display* keyboard = XOpenDisplay(PrivateXServer::Display().c_str());
        const auto bound = std::chrono::steady_clock::now() + kBound;
        while (!ended_) {
            if (std::chrono::steady_clock::now() >= bound) {
                Platform::Window::WindowSystem::Current().Post(native, Platform::Window::WM_CANCELMODE, 0, 0);
                poll(nullptr, 0, 100);
                continue;
            }
            if (keyboard != nullptr && !typed_ && EditHasTheKeys(keyboard, host)) {
                // Marked first: the edit may take the keys and end before this thread runs on.
                typed_ = true;
                for (const KeySym sym : keys) {
                    const KeyCode code = XKeysymToKeycode(keyboard, sym);
                    XTestFakeKeyEvent(keyboard, code, True, CurrentTime);
                    XTestFakeKeyEvent(keyboard, code, False, CurrentTime);
                }
                XSync(keyboard, False);
            }
            poll(nullptr, 0, 10);
        }
        if (keyboard != nullptr)
            XCloseDisplay(keyboard);
    }

    std::atomic<bool> typed_ {false};
    std::atomic<bool> ended_ {false};
    std::thread thread_;
};
