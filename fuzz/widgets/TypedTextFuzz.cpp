// Text typed into the product's widgets: any bytes are read without harm, and what is read is
// in range: the MIDI controller field's number below 128, and a double scrub text's value
// finite and inside its range, for plain, pan and unit-carrying readouts.
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskDoubleScrubText.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

struct World {
    World()
    {
        Platform::Window::WindowSystem::Install(std::make_unique<Platform::Window::HeadlessWindowSystem>());
        panel = new UI::Window(&frame, nullptr, "Panel");
        frame.AddTopLevelWindow(panel);
        plain = new UI::VeskDoubleScrubText(&frame, panel, "Tempo");
        plain->SetRange(20.0, 20000.0, true);
        pan = new UI::VeskDoubleScrubText(&frame, panel, "Pan");
        pan->SetRange(-100.0, 100.0, true);
        pan->panDisplay = true;
        units = new UI::VeskDoubleScrubText(&frame, panel, "Time");
        units->SetRange(-5.0, 5.0, true);
        units->SetUnits(" ms");
        units->integerMode = true;
    }
    UI::Canvas canvas {"Fuzz"};
    UI::Frame frame {&canvas};
    UI::Window* panel;
    UI::VeskDoubleScrubText* plain;
    UI::VeskDoubleScrubText* pan;
    UI::VeskDoubleScrubText* units;
};

void CheckApplied(UI::VeskDoubleScrubText& scrub, const String& text, double minimum, double maximum)
{
    scrub.ApplyText(text);
    FUZZ_CHECK(std::isfinite(scrub.GetValue()));
    FUZZ_CHECK(scrub.GetValue() >= minimum && scrub.GetValue() <= maximum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const String text(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    if (const std::optional<unsigned> number = UI::MIDIMapControl::ParseControllerText(text))
        FUZZ_CHECK(*number < 128);
    CheckApplied(*world.plain, text, 20.0, 20000.0);
    CheckApplied(*world.pan, text, -100.0, 100.0);
    CheckApplied(*world.units, text, -5.0, 5.0);
    return 0;
}
