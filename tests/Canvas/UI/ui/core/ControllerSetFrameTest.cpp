/*
 * Checks that one object can serve as a canvas frame and as a controller set: the test's own
 * switch is looked up by name through the set interface, and an unknown name gives null.
 */
#include "ui/core/ControllerSetFrame.h"

#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/core/Canvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An editor-like frame with one switch.
struct EditorFrame : UI::ControllerSetFrame {
    using UI::ControllerSetFrame::ControllerSetFrame;
    Controller::FloatParam* GetFloatController(const String&) override { return nullptr; }
    Controller::BoolParam* GetBoolController(const String& name) override
    {
        return name == "Bypass" ? &bypass : nullptr;
    }
    Controller::EnumParam* GetEnumController(const String&) override { return nullptr; }
    Controller::BoolParamMemory bypass {false};
};

TEST(ControllerSetFrame, IsAFrameOfItsCanvasAndAControllerSet)
{
    UI::Canvas canvas("ControllerSetFrame");
    auto frame = std::make_unique<EditorFrame>(&canvas);
    EXPECT_EQ(frame->GetCanvas(), &canvas);
    Controller::ControllerSet& set = *frame;
    EXPECT_EQ(set.GetBoolController("Bypass"), &frame->bypass);
    EXPECT_EQ(set.GetBoolController("Other"), nullptr);
    // Destroyed through either side.
    Controller::ControllerSet* asSet = frame.release();
    // The unique_ptr gave up ownership in release(), so this is the only delete. It goes through
    // the other base and needs that base's destructor to be virtual.
    delete asSet;
}

} // namespace
