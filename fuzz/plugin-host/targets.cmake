# What our test host reads back from the plug-in (its state chunk), the selection text, and the
# patch files it brings in.
vesk_fuzz_target(plugin_host_scene SOURCES plugin-host/SceneChunkFuzz.cpp DEPS plugin_host)
vesk_fuzz_target(plugin_host_input SOURCES plugin-host/HostInputFuzz.cpp DEPS plugin_host)
vesk_fuzz_target(plugin_host_patch SOURCES plugin-host/PatchFileFuzz.cpp DEPS plugin_host)
