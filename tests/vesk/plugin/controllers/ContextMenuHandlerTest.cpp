#include "vesk/controllers/ContextMenuHandler.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/platform/NativeMenu.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace W = Platform::Window;

namespace {

std::vector<W::DeviceEvent> Keys(std::initializer_list<uint32_t> keys)
{
    std::vector<W::DeviceEvent> events;
    for (uint32_t key : keys) {
        events.push_back(W::DeviceEvent::KeyDown(key));
        events.push_back(W::DeviceEvent::KeyUp(key));
    }
    return events;
}

// Three parameters published on a canvas, and an owner window for the menus.
class ContextMenuHandlerTest : public ::testing::Test {
protected:
    ContextMenuHandlerTest()
    {
        canvas.SetValueForKey("gain", static_cast<Controller::FloatParam*>(&gain));
        canvas.SetValueForKey("mode", static_cast<Controller::EnumParam*>(&mode));
        canvas.SetValueForKey("sync", static_cast<Controller::BoolParam*>(&sync));
        W::WindowDescription description;
        description.rect = {100, 499, 50, 349};
        owner = windows->CreateWindow(description, [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(owner, true, true);
        windows->SetFocus(owner);
    }
    ~ContextMenuHandlerTest() override { windows->DestroyWindow(owner); }

    UI::ContextMenuHandler Handler(const char* keyPath, bool rename = false, bool edit = false)
    {
        return UI::ContextMenuHandler(String(keyPath), &canvas, UI::Native::NativeWindow(owner),
                                      rename ? std::function<void()>([this] { chosen.push_back("rename"); }) : nullptr,
                                      edit ? std::function<void()>([this] { chosen.push_back("edit"); }) : nullptr);
    }
    static void PutText(const char* text) { Util::Clipboard::SetData(nullptr, {}, {}, String(text)); }
    static std::string Text() { return Util::Clipboard::GetText(nullptr, 10000).CStr(); }

    TestHive::Private hive;
    HeadlessWindows windows;
    UI::Canvas canvas {"Test"};
    Controller::FloatParamMemory gain {0.0f, -10.0f, 10.0f, String()};
    Controller::EnumParamMemory mode {0, {"A", "B", "C", "D", "E"}};
    Controller::BoolParamMemory sync {false};
    W::Handle owner = 0;
    std::vector<std::string> chosen;
};

TEST_F(ContextMenuHandlerTest, TheMenuHoldsCopyPasteAndTheGivenActions)
{
    struct Case {
        bool rename, edit;
        std::vector<std::string> labels;
    };
    for (const Case& c : {Case {false, false, {"Copy", "Paste"}}, Case {false, true, {"Copy", "Paste", "Edit"}},
                          Case {true, true, {"Copy", "Paste", "Edit", "", "Rename"}}}) {
        const UI::ContextMenuHandler handler = Handler("gain", c.rename, c.edit);
        std::vector<std::string> labels;
        for (const auto& item : handler.GetMenu().GetItems())
            labels.push_back(item.label.CStr());
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(ContextMenuHandlerTest, ValuesTravelAsTextInTheUsersNotation)
{
    gain.SetValue(0.5f);
    Handler("gain").Copy();
    EXPECT_EQ(Text(), std::string("0") + String::DecimalSeparator() + "500000");
    mode.SetValue(3);
    Handler("mode").Copy();
    EXPECT_EQ(Text(), "3");
    sync.SetValue(true);
    Handler("sync").Copy();
    EXPECT_EQ(Text(), "True");
    Handler("nothing").Copy(); // empties the clipboard
    EXPECT_EQ(Text(), "");
}

TEST_F(ContextMenuHandlerTest, APasteSetsOnlyWhatReadsForTheParametersKind)
{
    struct Case {
        const char* text;
        const char* keyPath;
        float gain;
        unsigned mode;
        bool sync;
    };
    const Case cases[] = {
        {"0,500000", "gain", 0.5f, 1, true}, {"0.25", "gain", 0.25f, 1, true}, {"nan", "gain", 1.0f, 1, true},
        {"inf", "gain", 1.0f, 1, true},      {"3", "mode", 1.0f, 3, true},     {"3.5", "mode", 1.0f, 1, true},
        {"False", "sync", 1.0f, 1, false},   {"true", "sync", 1.0f, 1, false}, {"1", "sync", 1.0f, 1, false},
        {"True", "sync", 1.0f, 1, true},     {"7", "nothing", 1.0f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gain.SetValue(1.0f);
        mode.SetValue(1);
        sync.SetValue(true);
        PutText(c.text);
        Handler(c.keyPath).Paste();
        EXPECT_FLOAT_EQ(gain.GetValue(), c.gain);
        EXPECT_EQ(mode.GetValue(), c.mode);
        EXPECT_EQ(sync.GetValue(), c.sync);
    }
}

TEST_F(ContextMenuHandlerTest, TheChosenItemRunsBeforeShowReturns)
{
    struct Case {
        const char* name;
        std::vector<W::DeviceEvent> keys;
        std::vector<std::string> chosen;
        std::string clipboard;
    };
    gain.SetValue(2.0f);
    const std::string two = std::string("2") + String::DecimalSeparator() + "000000";
    const Case cases[] = {
        {"Copy", Keys({W::VK_DOWN, W::VK_RETURN}), {}, two},
        {"Escape", Keys({W::VK_DOWN, W::VK_ESCAPE}), {}, "untouched"},
        {"Rename past the separator",
         Keys({W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_RETURN}),
         {"rename"},
         "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosen.clear();
        PutText("untouched");
        for (const W::DeviceEvent& event : c.keys)
            windows->Script({event});
        UI::ContextMenuHandler handler = Handler("gain", true, true);
        handler.Show();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(Text(), c.clipboard);
    }
}

} // namespace
