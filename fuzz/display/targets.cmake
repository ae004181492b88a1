# Display calculators over stored options and samples from files.
vesk_fuzz_target(display_spectrogram SOURCES display/SpectrogramFuzz.cpp DEPS vesk)
