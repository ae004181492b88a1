# Pool sample reading under settings from presets and host state.
vesk_fuzz_target(sample_reader SOURCES synth/SampleReaderFuzz.cpp DEPS vesk)
# MIDI-learn assignments from the settings store.
vesk_fuzz_target(param_remapper SOURCES synth/ParamRemapperFuzz.cpp DEPS vesk)
