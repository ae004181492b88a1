# Text typed into the product's widgets: the MIDI controller field and double scrub texts.
vesk_fuzz_target(widgets_typed_text SOURCES widgets/TypedTextFuzz.cpp DEPS vesk)
