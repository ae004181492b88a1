# Readers of outside bytes in the base utilities.
vesk_fuzz_target(base64 SOURCES base/Base64Fuzz.cpp DEPS kvbase)
vesk_fuzz_target(path SOURCES base/PathFuzz.cpp DEPS kvbase)
vesk_fuzz_target(tab_delimited_values SOURCES base/TabDelimitedValuesFuzz.cpp DEPS kvbase)
