# Readers of preset files and of the automatable-parameter table.
vesk_fuzz_target(preset_file SOURCES preset/PresetFileFuzz.cpp DEPS plugincore)
vesk_fuzz_target(param_set_table SOURCES preset/ParamSetTableFuzz.cpp DEPS plugincore)
vesk_fuzz_target(legacy_preset SOURCES preset/LegacyPresetFuzz.cpp DEPS plugincore)
vesk_fuzz_target(vesk_legacy_preset SOURCES preset/VeskLegacyPresetFuzz.cpp DEPS vesk)
vesk_fuzz_target(legacy_synth_state SOURCES preset/LegacySynthStateFuzz.cpp DEPS vesk)
