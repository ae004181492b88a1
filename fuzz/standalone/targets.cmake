# Readers of outside bytes in the standalone engine.
vesk_fuzz_target(plugin_state SOURCES standalone/PluginStateFuzz.cpp DEPS standalone)
vesk_fuzz_target(crash_recovery_keys SOURCES standalone/CrashRecoveryKeysFuzz.cpp DEPS standalone)
