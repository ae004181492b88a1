# Readers of outside text in the widget toolkit: layout property values, cursor files and saved
# window rectangles.
vesk_fuzz_target(ui_property_text SOURCES ui/PropertyTextFuzz.cpp DEPS canvasui)
vesk_fuzz_target(ui_cursor_file SOURCES ui/CursorFileFuzz.cpp DEPS canvasui)
vesk_fuzz_target(ui_rect_text SOURCES ui/RectTextFuzz.cpp DEPS canvasui)
# Layout files and skin PNGs, which an override folder or a designer may supply.
vesk_fuzz_target(ui_layout_file SOURCES ui/LayoutFileFuzz.cpp DEPS canvasui)
vesk_fuzz_target(ui_png_decode SOURCES ui/PngDecodeFuzz.cpp DEPS canvasui)
vesk_fuzz_target(ui_font_face SOURCES ui/FontFaceFuzz.cpp DEPS canvasui)
# Label texts from layouts and presets: wrapping, elision and the character hit test.
vesk_fuzz_target(ui_text_layout SOURCES ui/TextLayoutFuzz.cpp DEPS canvasui)
# Values typed into knobs and scrub texts and pasted from the clipboard, as text or as bytes.
vesk_fuzz_target(ui_value_text SOURCES ui/ValueTextFuzz.cpp DEPS canvasui)
# Clipboard bytes pasted into the inline edit box, and values pasted into controls.
vesk_fuzz_target(ui_pasted_text SOURCES ui/PastedTextFuzz.cpp DEPS canvasui)
# Text typed into an edit field's numeric range, decimal or hexadecimal.
vesk_fuzz_target(ui_edit_number SOURCES ui/EditNumberFuzz.cpp DEPS canvasui)
# Values typed into a slider group's readout: specials, ratio reciprocals and parentheses.
vesk_fuzz_target(ui_slider_value SOURCES ui/SliderValueFuzz.cpp DEPS canvasui)
# Colours typed into the colour picker's edits, with the HSV view they give.
vesk_fuzz_target(ui_color_text SOURCES ui/ColorTextFuzz.cpp DEPS canvasui)
# Values an accessibility client types into the widgets.
vesk_fuzz_target(ui_accessible_value SOURCES ui/AccessibleValueFuzz.cpp DEPS canvasui)
# Names typed into a file dialog's name edit, resolved against the folder it shows.
vesk_fuzz_target(ui_dialog_path_entry SOURCES ui/DialogPathEntryFuzz.cpp DEPS canvasui)
# File names as the file explorer orders them: any bytes, folders and files alike.
vesk_fuzz_target(ui_natural_order SOURCES ui/NaturalOrderFuzz.cpp DEPS canvasui)
# The user's custom palette values in the settings store.
vesk_fuzz_target(ui_custom_palette SOURCES ui/CustomPaletteFuzz.cpp DEPS vesk)
# A palette saved by the palette editor and loaded back.
vesk_fuzz_target(ui_palette_round_trip SOURCES ui/PaletteRoundTripFuzz.cpp DEPS canvasui)
# The string width cache file read back from the user's cache folder.
vesk_fuzz_target(ui_string_cache_file SOURCES ui/StringCacheFileFuzz.cpp DEPS canvasui)
# Arguments another process hands to the program's single-instance proxy window.
vesk_fuzz_target(ui_proxy_record SOURCES ui/ProxyRecordFuzz.cpp DEPS canvasui)
