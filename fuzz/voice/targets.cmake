# Readers of outside bytes in the voice path.
vesk_fuzz_target(wavetable SOURCES voice/WavetableFuzz.cpp DEPS vesk)
