# Readers of outside text in the widget toolkit: layout property values and cursor files.
vesk_fuzz_target(ui_property_text SOURCES ui/PropertyTextFuzz.cpp DEPS canvasui)
vesk_fuzz_target(ui_cursor_file SOURCES ui/CursorFileFuzz.cpp DEPS canvasui)
