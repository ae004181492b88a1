/*
 * Checks that a string command delivers its sender and text through the canvas's command manager,
 * and that the text outlives the caller's string. The fixture's handler notes the sender of
 * whatever reaches it, but stores an argument and marks the command handled only for the string
 * kind. Comparing the two lists tells a command of another kind from one that never arrived.
 */
#include "vesk/widgets/CommandInvocationString.h"

#include "vesk/ui/UndoRequest.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A handler of "Execute Knob Context" that keeps the arguments it was given, as a real one
// keeps what it needs past the dispatch.
class CommandInvocationStringTest : public ::testing::Test, protected TestHive::Private {
protected:
    void SetUp() override
    {
        canvas.GetCommandManager()
            .Register(String("Execute Knob Context"), String(), false)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                // Noted before the kind is checked, so an unhandled invocation still leaves a
                // trace.
                senders.push_back(invocation.sender);
                if (auto* text = dynamic_cast<const Command::CommandInvocationString*>(&invocation)) {
                    arguments.push_back(text->argument);
                    handled = true;
                }
            });
    }

    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::Window combo {&frame, nullptr, "Combo"};
    std::vector<UI::Window*> senders;
    std::vector<String> arguments;
};

TEST_F(CommandInvocationStringTest, TheHandlerKeepsTheArgumentPastTheSendersString)
{
    {
        // The 3 fills %1, giving Pool3_Volume; the string dies with this block, before the stored
        // copy is compared.
        String keyPath = String("dsp.VeskElement.Pool%1_Volume").ArgUInt(3);
        Command::SendStringCommand(&combo, String("Execute Knob Context"), keyPath);
        EXPECT_EQ(keyPath, "dsp.VeskElement.Pool3_Volume");
        // An empty argument is still delivered and counts as an entry.
        Command::SendStringCommand(&combo, String("Execute Knob Context"), String());
    }
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "dsp.VeskElement.Pool3_Volume");
    EXPECT_TRUE(arguments[1].IsEmpty());
    EXPECT_EQ(senders, (std::vector<UI::Window*> {&combo, &combo}));
}

TEST_F(CommandInvocationStringTest, AnotherKindOrNameCarriesNoArgument)
{
    // Reaches the handler by its name, but fails the cast, so handled stays false.
    EXPECT_FALSE(canvas.GetCommandManager().Invoke(
        UndoCommandInvocation(String("Execute Knob Context"), &combo, String("label"))));
    Command::SendStringCommand(&combo, String("Execute Mod Output Context"), String("LFO1"));
    Command::SendStringCommand(nullptr, String("Execute Knob Context"), String("none"));
    EXPECT_TRUE(arguments.empty());
    // The one sender is the undo invocation's; neither the other name nor the null sender reached
    // the handler.
    EXPECT_EQ(senders.size(), 1u);
}

} // namespace
