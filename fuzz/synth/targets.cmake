# Pool sample reading under settings from presets and host state.
vesk_fuzz_target(sample_reader SOURCES synth/SampleReaderFuzz.cpp DEPS vesk)
# MIDI-learn assignments from the settings store.
vesk_fuzz_target(param_remapper SOURCES synth/ParamRemapperFuzz.cpp DEPS vesk)
# The synth element's state blob alone, and the whole state of "Vesk Element".
vesk_fuzz_target(vesk_extra_bytes SOURCES synth/VeskExtraBytesFuzz.cpp DEPS vesk)
vesk_fuzz_target(vesk_element_state SOURCES synth/VeskElementStateFuzz.cpp DEPS vesk)
# One pool restored from presets, host state and the clipboard, files confined to a scratch folder.
vesk_fuzz_target(pool_state SOURCES synth/PoolStateFuzz.cpp DEPS vesk)
