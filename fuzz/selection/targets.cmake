# Stored selections rendered through the selection extractor.
vesk_fuzz_target(selection_extract SOURCES selection/SelectionExtractFuzz.cpp DEPS dsp)
