// Text typed into the product's widgets: any bytes are read without harm, and what is read is
// in range: the MIDI controller field's number below 128, and a double scrub text's value
// finite and inside its range, for plain, pan and unit-carrying readouts; a knob's value, in
// each of its modes, inside its parameter's range or unchanged; a note field's note in 0..127
// or unchanged.
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskMIDIScrubText.h"

#include "kvbase/util/params/FloatParamMemory.h"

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
        for (int mode = 0; mode < 4; ++mode) {
            knobs[mode] = new UI::VeskKnob(&frame, panel, "Knob", "Knob", &params[mode], UI::VeskKnob::Normal,
                                           UI::VeskKnob::Below, false, UI::VeskKnob::Mode(mode), 1, 0);
            knobs[mode]->SetUnits(" Hz");
        }
        note = new UI::VeskMIDIScrubText(&frame, panel, "Note", String());
    }
    // Numeric, Midi, Beat Sync, Pan.
    Controller::FloatParamMemory params[4] = {
        {1.0f, -50.0f, 20000.0f, ""}, {60.0f, 0.0f, 127.0f, ""}, {0.5f, 0.0f, 1.0f, ""}, {0.0f, -100.0f, 100.0f, ""}};
    UI::Canvas canvas {"Fuzz"};
    UI::Frame frame {&canvas};
    UI::Window* panel;
    UI::VeskDoubleScrubText* plain;
    UI::VeskDoubleScrubText* pan;
    UI::VeskDoubleScrubText* units;
    UI::VeskKnob* knobs[4];
    UI::VeskMIDIScrubText* note;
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
    for (int mode = 0; mode < 4; ++mode) {
        Controller::FloatParamMemory& param = world.params[mode];
        const float before = param.GetValue();
        const bool applied = world.knobs[mode]->ApplyTypedText(text);
        const float after = param.GetValue();
        FUZZ_CHECK(applied || after == before);
        FUZZ_CHECK(std::isfinite(after) && after >= param.GetRange().first && after <= param.GetRange().last);
    }
    const double before = world.note->GetValue();
    world.note->ApplyEditText(text);
    const double after = world.note->GetValue();
    FUZZ_CHECK(after == before || (after >= 0.0 && after <= 127.0));
    FUZZ_CHECK(std::isfinite(after));
    return 0;
}
