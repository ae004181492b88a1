# What other programs drop on our windows: their file lists, and the readers of dragged data.
vesk_fuzz_target(ui_drop_data SOURCES drop/DropDataFuzz.cpp DEPS canvasui)
# Sources dropped on the modulation amount knobs.
vesk_fuzz_target(mod_source_drop SOURCES drop/ModSourceDropFuzz.cpp DEPS vesk)
