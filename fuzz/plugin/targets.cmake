# Readers of what a host hands the plug-in.
vesk_fuzz_target(plugin_creation_record SOURCES plugin/CreationRecordFuzz.cpp DEPS plugincore)
vesk_fuzz_target(plugin_host_state_chunk SOURCES plugin/HostStateChunkFuzz.cpp DEPS vesk)
vesk_fuzz_target(plugin_automation_query SOURCES plugin/AutomationQueryFuzz.cpp DEPS vesk)
