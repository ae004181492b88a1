/*
 * Installs a headless window system on construction and installs null on destruction, giving tests
 * direct access to it in between through pointer-like operators.
 */
#pragma once

#include "platform/window/HeadlessWindowSystem.h"

#include <memory>

// Makes a fresh headless window system the process's for as long as it lives.
class HeadlessWindows {
public:
    HeadlessWindows()
    {
        auto owned = std::make_unique<Platform::Window::HeadlessWindowSystem>();
        // Taken before the move, which gives up ownership; the pointer is for access only and is
        // not deleted here.
        system_ = owned.get();
        Platform::Window::WindowSystem::Install(std::move(owned));
    }
    ~HeadlessWindows() { Platform::Window::WindowSystem::Install(nullptr); }
    HeadlessWindows(const HeadlessWindows&) = delete;
    HeadlessWindows& operator=(const HeadlessWindows&) = delete;

    Platform::Window::HeadlessWindowSystem& operator*() const { return *system_; }
    Platform::Window::HeadlessWindowSystem* operator->() const { return system_; }

private:
    Platform::Window::HeadlessWindowSystem* system_;
};
