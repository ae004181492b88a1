/*
 * Checks how named commands are registered, handled and sent. Handlers connect to the signal that
 * Register returns, Invoke passes one handled flag through them in turn, and what the flag holds
 * at the end is the result. Windows reach the manager of their canvas through ExecuteCommand.
 */
#include "ui/core/CommandManager.h"

#include "kvbase/util/Object.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <boost/bind/bind.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Command::CommandInvocation;

TEST(CommandManager, HandlersOfARepeatedRegistrationShareOneCommand)
{
    Command::CommandManager manager;
    std::vector<int> order;
    manager.Register("Execute Knob Context", "Mod Context Menu", false)
        .connect([&](const CommandInvocation&, bool& handled) {
            order.push_back(1);
            handled = true;
        });
    // Register returns the signal of the existing command, although the other arguments differ.
    // The handler records 2 rather than -2 only if it receives the flag already set.
    manager.Register("Execute Knob Context", "Other", true).connect([&](const CommandInvocation&, bool& handled) {
        order.push_back(handled ? 2 : -2); // sees the flag the first left
    });
    EXPECT_TRUE(manager.Invoke(CommandInvocation("Execute Knob Context", nullptr)));
    EXPECT_EQ(order, (std::vector<int> {1, 2}));

    struct Case {
        const char* name;
        bool handled;
    };
    // Names are matched by case, so the lower-case spelling finds nothing.
    for (const Case& c : {Case {"execute knob context", false}, Case {"Unknown", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.Invoke(CommandInvocation(c.name, nullptr)), c.handled);
    }
    manager.Register("Quiet", String(), false);
    // Registered but without a handler: the flag stays false.
    EXPECT_FALSE(manager.Invoke(CommandInvocation("Quiet", nullptr)));
}

TEST(CommandManager, TheLastHandlerDecidesTheResult)
{
    Command::CommandManager manager;
    auto& invoked = manager.Register("Add to Undo Stack", String(), false);
    invoked.connect([](const CommandInvocation&, bool& handled) { handled = true; });
    invoked.connect([](const CommandInvocation&, bool& handled) { handled = false; });
    EXPECT_FALSE(manager.Invoke(CommandInvocation("Add to Undo Stack", nullptr)));
}

struct Handler : Trackable {
    void Handle(const CommandInvocation& invocation, bool& handled)
    {
        senders.push_back(invocation.sender);
        handled = true;
    }
    std::vector<UI::Window*> senders;
};

TEST(CommandManager, WindowsSendThroughTheirFrameAndHandlersEndWithTheirObject)
{
    TestHive::Private hive;
    UI::Canvas canvas("Test");
    UI::Frame frame(&canvas);
    UI::Window knob(&frame, nullptr, "Knob");
    auto handler = std::make_unique<Handler>();
    // Handler is Trackable and bound as an object pointer, which ties the connection to its life:
    // after the reset below the command has no handler left, and the second send returns false
    // instead of calling a dead object.
    canvas.GetCommandManager()
        .Register("Execute Knob Context", String(), false)
        .connect(boost::bind(&Handler::Handle, handler.get(), boost::placeholders::_1, boost::placeholders::_2));
    EXPECT_TRUE(knob.ExecuteCommand("Execute Knob Context", &knob));
    EXPECT_EQ(handler->senders, (std::vector<UI::Window*> {&knob}));
    handler.reset();
    EXPECT_FALSE(knob.ExecuteCommand("Execute Knob Context", &knob));
}

} // namespace
