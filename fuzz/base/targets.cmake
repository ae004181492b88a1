# Readers of outside bytes in the base utilities.
vesk_fuzz_target(base64 SOURCES base/Base64Fuzz.cpp DEPS kvbase)
vesk_fuzz_target(path SOURCES base/PathFuzz.cpp DEPS kvbase)
vesk_fuzz_target(tab_delimited_values SOURCES base/TabDelimitedValuesFuzz.cpp DEPS kvbase)
vesk_fuzz_target(resource_archive SOURCES base/ResourceArchiveFuzz.cpp DEPS kvbase)
vesk_fuzz_target(streams SOURCES base/StreamsFuzz.cpp DEPS kvbase)
vesk_fuzz_target(text SOURCES base/TextFuzz.cpp DEPS kvbase)
vesk_fuzz_target(settings_store SOURCES base/SettingsStoreFuzz.cpp DEPS kvbase)
vesk_fuzz_target(user_dirs SOURCES base/UserDirsFuzz.cpp DEPS platform)
