# Sample files the editor loads into pools, with their checks.
vesk_fuzz_target(pool_sample_file SOURCES controllers/PoolSampleFileFuzz.cpp DEPS vesk)
