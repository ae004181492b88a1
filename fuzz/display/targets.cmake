# Stored display options and float samples from files through the display calculators.
if(TARGET vesk)
  vesk_fuzz_target(display_waveform SOURCES display/WaveformCalculatorFuzz.cpp DEPS vesk)
endif()
