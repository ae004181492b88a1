// Commands a test driver sends the editor's root view: any bytes are answered without harm, and
// the answer keeps its shape: "GetInfo" reports, a found "EnsureVisible:" item gives exactly its
// centre, one that is not found gives the one error text, and other commands touch nothing.
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "ui/core/AutomationServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Counts the calls an answer makes instead of keeping their values, so the entry point checks the
// shape of a reply by numbers alone.
struct Reply : TestAutomation::AutomationResponse {
    void SetBool(bool, const char*) override { ++values; }
    void SetInt(int, const char* key) override
    {
        ++values;
        // Counts integers keyed "x" or "y" only; when ints equals values, no other key or value
        // type was sent.
        ints += std::strcmp(key, "x") == 0 || std::strcmp(key, "y") == 0 ? 1 : 0;
    }
    void SetFloat(float, const char*) override { ++values; }
    void SetString(const char*, const char*) override { ++values; }
    void SetError(const char* message) override
    {
        ++errors;
        FUZZ_CHECK(std::strcmp(message, "Item not found!") == 0);
    }
    bool HasError() override { return errors > 0; }
    int values = 0, ints = 0, errors = 0;
};

// The window tree the commands search. canvas is declared before frame because frame takes its
// address: it is built first and destroyed last.
struct World {
    World()
    {
        Platform::Window::WindowSystem::Install(std::make_unique<Platform::Window::HeadlessWindowSystem>());
        UI::PrepareCanvas(canvas);
        view = new UI::VeskView(&frame, nullptr);
        frame.AddTopLevelWindow(view);
        view->SetBounds(0, 0, 1080, 630);
        target = new UI::Window(&frame, view, String("Target"));
        target->SetBounds(0, 0, 600, 300);
        auto* list = new UI::DualListBox(&frame, target, String("List"));
        list->SetBounds(0, 0, 300, 60);
        // The captions cover awkward lookups: an empty one, one that itself starts with the
        // command's prefix, one beyond ASCII, and "Bass", which is on both sides.
        for (const char* caption : {"Bass", "", "EnsureVisible:L:", "Lead Pad", "\xC3\xA9t\xC3\xA9"})
            list->AddItem(UI::DualListBox::Side::Left, String(caption), 19);
        for (const char* caption : {"Keys", "EnsureVisible:Keys", "Bass"})
            list->AddItem(UI::DualListBox::Side::Right, String(caption), 17);
        list->Select(UI::DualListBox::Side::Left, 3, false);
        new UI::VeskPresetControl(&frame, target, String("Preset Strip"));
    }
    UI::Canvas canvas {"Fuzz"};
    UI::Frame frame {&canvas};
    UI::VeskView* view;
    UI::Window* target;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and shared by all later ones, so whatever a command changes in the
    // windows stays for the next input.
    static World world;
    // The length is passed because the input has no terminating zero.
    const String command(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    Reply reply;
    const bool handled = world.view->HandleAutomationQuery(command, world.target, reply);
    if (command == "GetInfo") {
        FUZZ_CHECK(handled && reply.values > 0 && reply.errors == 0);
    } else if (command.StartsWith(String("EnsureVisible:"))) {
        // A found item must count values 2, ints 2, errors 0; a missing one returns false and
        // still reports, with values 0 and errors 1.
        FUZZ_CHECK(handled ? reply.values == 2 && reply.ints == 2 && reply.errors == 0
                           : reply.values == 0 && reply.errors == 1);
    } else {
        FUZZ_CHECK(!handled && reply.values == 0 && reply.errors == 0);
    }
    // A fresh reply, since the counts in the first are never reset. Without a target even
    // "GetInfo" must be refused, and "EnsureVisible:" must not report its error.
    Reply untouched;
    FUZZ_CHECK(!world.view->HandleAutomationQuery(command, nullptr, untouched));
    FUZZ_CHECK(untouched.values == 0 && untouched.errors == 0);
    return 0;
}
