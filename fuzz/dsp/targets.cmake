# Readers of outside bytes in the element framework.
if(TARGET vesk)
  vesk_fuzz_target(element_state SOURCES dsp/ElementStateFuzz.cpp DEPS vesk)
endif()
