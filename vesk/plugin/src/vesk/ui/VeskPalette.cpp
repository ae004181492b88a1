#include "vesk/ui/VeskPalette.h"

namespace UI {

void VeskPalette::LoadDefaults()
{
    // Text windows' default colour (the editor's frame colour 6).
    SetColor("TextColor", 0xFF000000u);
    // The rulers' colours.
    SetColor("RulerTickColor", 0xFF838383u);
    SetColor("RulerLabelColor", 0xFF868686u);
    SetColor("RulerLabelShadowColor", 0xFF131313u);
}

} // namespace UI
