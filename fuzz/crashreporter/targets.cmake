# Readers of outside bytes in the crash reporter.
vesk_fuzz_target(crash_config SOURCES crashreporter/CrashConfigFuzz.cpp DEPS crashreporter)
vesk_fuzz_target(crash_reply SOURCES crashreporter/CrashReplyFuzz.cpp DEPS crashreporter)
