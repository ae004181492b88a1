# Readers of outside bytes in the element framework.
vesk_fuzz_target(region_stream SOURCES dsp/RegionStreamFuzz.cpp DEPS dsp)
if(TARGET vesk)
  vesk_fuzz_target(element_state SOURCES dsp/ElementStateFuzz.cpp DEPS vesk)
endif()
