# Sample files the editor loads into pools, with their checks.
vesk_fuzz_target(pool_sample_file SOURCES controllers/PoolSampleFileFuzz.cpp DEPS vesk)
# Pool pastes of clipboard bytes another process wrote.
vesk_fuzz_target(pool_clipboard SOURCES controllers/PoolClipboardFuzz.cpp DEPS vesk)
