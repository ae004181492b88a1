# Selection data other X clients offer for the clipboard.
vesk_fuzz_target(clipboard_conversion SOURCES window/ClipboardConversionFuzz.cpp DEPS platform)
