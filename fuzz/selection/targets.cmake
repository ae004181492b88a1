# Stored selections: the region stream reader, and selections rendered through the extractor.
vesk_fuzz_target(selection_extract SOURCES selection/SelectionExtractFuzz.cpp DEPS dsp)
vesk_fuzz_target(region_stream SOURCES selection/RegionStreamFuzz.cpp DEPS dsp)
