# Display calculators over stored options and samples from files.
vesk_fuzz_target(display_spectrogram SOURCES display/SpectrogramFuzz.cpp DEPS vesk)
vesk_fuzz_target(display_waveform SOURCES display/WaveformCalculatorFuzz.cpp DEPS vesk)
