// What other programs drop on a modulation amount knob: a "String" assigns only a source name
// (the amount then returns to its default) and anything else changes nothing; dragged source
// bytes light the knob only for one leading byte of a source type 0..7.
#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/VeskMiniKnob.h"

#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/DragDrop.h"
#include "ui/core/Frame.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <memory>

namespace {

using namespace UI::Native;

// Keeps one knob, in a panel on a headless window system, for the whole run and drops or drags one
// data object on it per input. The first byte's parity picks the format, text for even and source
// bytes for odd, and the rest is the payload. The knob's reaction is compared with one worked out
// from the payload.
struct World {
    World()
    {
        Platform::Window::WindowSystem::Install(std::make_unique<Platform::Window::HeadlessWindowSystem>());
        panel = new UI::Window(&frame, nullptr, "Panel");
        frame.AddTopLevelWindow(panel);
        knob = new UI::VeskMiniKnob(&frame, panel, "Amounts_Target0_Amount");
        knob->SetBounds(0, 0, 23, 25);
        knob->SetController(&amount);
    }
    // Order matters: frame takes the address of canvas, and members are initialised as declared.
    UI::Canvas canvas {"ModSourceDropFuzz"};
    UI::Frame frame {&canvas};
    Controller::FloatParamMemory amount {0.0f, -1.0f, 1.0f, ""};
    UI::Window* panel = nullptr;
    UI::VeskMiniKnob* knob = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size == 0)
        return 0;
    auto memory = std::make_shared<Ole::GlobalMemory>();
    memory->bytes.assign(data + 1, data + size);
    auto* object = new DataObject;
    const bool asText = data[0] % 2 == 0;
    object->Add(asText ? "String" : "DragDataTypeModSource", memory);
    {
        DataObjectDragInfo info(object, 1, {"String", "DragDataTypeModSource"});
        // World outlives each input, so the amount is set again; 0.5 differs from the 0 a drop
        // leaves, which tells a reset from no change.
        world.amount.SetValue(0.5f);
        if (asText) {
            String text;
            const bool readable = info.GetText("String", text);
            const bool dropped = world.knob->OnDrop(0, 0, info);
            FUZZ_CHECK(dropped == (readable && UI::ModArcs::IsAssignableName(text)));
            FUZZ_CHECK(world.amount.GetValue() == (dropped ? 0.0f : 0.5f));
        } else {
            std::vector<uint8_t> bytes;
            // The empty test must come before bytes[0]; a first byte of 7 lights the knob, 8 does
            // not, and later bytes are ignored.
            const bool known = info.GetBytes("DragDataTypeModSource", bytes) && !bytes.empty() && bytes[0] <= 7;
            world.knob->OnDragEnter(0, 0, info);
            FUZZ_CHECK(world.knob->IsHighlighted() == known);
            world.knob->OnDragLeave();
            FUZZ_CHECK(!world.knob->IsHighlighted());
        }
    }
    object->Release();
    return 0;
}
