#pragma once

#include "dsp/ReferenceElementHost.h"

// The plug-in instance. It is the element host of the element set's elements
// when the synthesizer runs inside a plug-in host; the plug-in shell gives it
// the host's answers (this base answers as a standalone engine would).
class Plugin : public DSP::ReferenceElementHost {
public:
    Plugin() = default;

    DSP::ElementHost& GetElementHost() { return *this; }
};
