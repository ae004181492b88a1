/*
 * Exercises one command name shared by several kinds of invocation. A handler on the canvas's
 * command manager casts each invocation to tell its kind, runs the functions it carries and logs
 * each step, so the log's order shows what ran and when. Invoke's result follows the handled flag,
 * which the handler sets for the edit kind alone.
 */
#include "vesk/widgets/CommandInvocationEditFunction.h"

#include "vesk/widgets/CommandInvocationString.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The root view's kind of handler: it acts on the edit-function kind only and tells a macro
// request by its macro action.
TEST(CommandInvocationEditFunction, HandlersTellTheKindsApartAndRunTheCarriedActions)
{
    HeadlessWindows windows;
    UI::Canvas canvas {"Invocations"};
    UI::Frame frame {&canvas};
    UI::Window knob(&frame, nullptr, "Knob");
    std::vector<std::string> log;
    canvas.GetCommandManager()
        .Register("Execute Knob Context", String(), true)
        .connect([&](const Command::CommandInvocation& invocation, bool& handled) {
            // A macro invocation passes this cast too, being a kind of edit invocation, so its own
            // cast comes further down.
            const auto* edit = dynamic_cast<const Command::CommandInvocationEditFunction*>(&invocation);
            if (edit == nullptr) {
                log.push_back("other kind");
                return;
            }
            handled = true;
            log.push_back(std::string("edit ") + edit->keyPath.CStr());
            // The edit function may be empty, as in the nullptr request below, which is still
            // handled and logs just "edit ".
            if (edit->editFunction)
                edit->editFunction();
            if (const auto* macro = dynamic_cast<const Command::CommandInvocationMacro*>(edit))
                macro->macroFunction();
        });
    auto& commands = canvas.GetCommandManager();
    EXPECT_TRUE(commands.Invoke(Command::CommandInvocationEditFunction("Execute Knob Context", &knob, "dsp.A.Gain",
                                                                       [&] { log.push_back("inline edit"); })));
    EXPECT_TRUE(commands.Invoke(Command::CommandInvocationEditFunction("Execute Knob Context", &knob, "", nullptr)));
    EXPECT_TRUE(commands.Invoke(Command::CommandInvocationMacro(
        "Execute Knob Context", &knob, "dsp.M.Macro1", [&] { log.push_back("inline edit"); },
        [&] { log.push_back("rename"); })));
    // Same name, sender and key path as the first request; the kind alone makes it unhandled.
    EXPECT_FALSE(commands.Invoke(Command::CommandInvocationString("Execute Knob Context", &knob, "dsp.A.Gain")));
    EXPECT_EQ(log, (std::vector<std::string> {"edit dsp.A.Gain", "inline edit", "edit ", "edit dsp.M.Macro1",
                                              "inline edit", "rename", "other kind"}));
}

} // namespace
