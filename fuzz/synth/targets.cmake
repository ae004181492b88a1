# Pool sample reading under settings from presets and host state.
vesk_fuzz_target(sample_reader SOURCES synth/SampleReaderFuzz.cpp DEPS vesk)
# MIDI-learn assignments from the settings store.
vesk_fuzz_target(param_remapper SOURCES synth/ParamRemapperFuzz.cpp DEPS vesk)
# One pool restored from presets, host state and the clipboard, files confined to a scratch folder.
vesk_fuzz_target(pool_state SOURCES synth/PoolStateFuzz.cpp DEPS vesk)
