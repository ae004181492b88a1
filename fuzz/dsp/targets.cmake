# Readers of outside bytes in the element framework.
vesk_fuzz_target(region_stream SOURCES dsp/RegionStreamFuzz.cpp DEPS dsp)
