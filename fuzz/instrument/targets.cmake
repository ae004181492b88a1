# Readers of outside bytes in the instrument.
if(TARGET vesk)
  vesk_fuzz_target(midi_dispatcher SOURCES instrument/MIDIDispatcherFuzz.cpp DEPS vesk)
endif()
