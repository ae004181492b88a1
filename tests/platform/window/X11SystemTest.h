#pragma once

// Our window system opened on the private X server, not installed as the process's: for the tests
// of the X11 layer itself.

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

class X11SystemTest : public ::testing::Test {
protected:
    // A derived SetUp calls this first and returns on HasFatalFailure().
    void SetUp() override
    {
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str());
        ASSERT_NE(system, nullptr);
    }
    // Before the derived fixture's members go: closing windows still calls their procedures,
    // which may write there.
    void TearDown() override { system.reset(); }

    std::unique_ptr<Platform::Window::WindowSystem> system;
};
