#include "vesk/widgets/MIDIMapControl.h"

namespace UI {

MIDIMapControl::MIDIMapControl(Frame* frame, Window* parent, const String& name, std::optional<unsigned> assignment)
    : Window(frame, parent, name), assignment_(assignment)
{
    SetLayoutMode(4);
    Hide();
    SetBounds(GetBounds().left, GetBounds().top, 60, 20);
}

MIDIMapControl::~MIDIMapControl() = default;

void MIDIMapControl::FindAssignedController(const String& keyPath) { keyPath_ = keyPath; }

} // namespace UI
