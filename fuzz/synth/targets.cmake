# Pool sample reading under settings from presets and host state.
vesk_fuzz_target(sample_reader SOURCES synth/SampleReaderFuzz.cpp DEPS vesk)
