#include "vesk/ui/VeskPalette.h"

namespace UI {

void VeskPalette::LoadDefaults()
{
    // Text windows' default colour (the editor's frame colour 6).
    SetColor("TextColor", 0xFF000000u);
}

} // namespace UI
