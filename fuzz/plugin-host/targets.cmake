# What our test host reads back from the plug-in: its state chunk, and the selection text.
vesk_fuzz_target(plugin_host_scene SOURCES plugin-host/SceneChunkFuzz.cpp DEPS plugin_host)
vesk_fuzz_target(plugin_host_input SOURCES plugin-host/HostInputFuzz.cpp DEPS plugin_host)
