#pragma once

// Adds a port to a scripted MIDI backend. The port is built in place: GCC 12 takes the name of a
// braced temporary port pushed into the list for uninitialised.

#include "platform/midi/ScriptedMidi.h"

#include <string>

namespace TestSupport {

inline Platform::Midi::ScriptedBackend::Port& AddPort(Platform::Midi::ScriptedBackend& backend, bool hasName,
                                                      const char* name, bool input, bool output,
                                                      bool refuseOpen = false)
{
    Platform::Midi::ScriptedBackend::Port& port = backend.ports.emplace_back();
    port.info.hasName = hasName;
    port.info.name = name;
    port.info.input = input;
    port.info.output = output;
    port.refuseOpen = refuseOpen;
    return port;
}

} // namespace TestSupport
