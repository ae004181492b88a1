# Stored selections: region streams combined and scanned.
vesk_fuzz_target(polygon_set_operations SOURCES geometry/PolygonSetOperationsFuzz.cpp DEPS dsp)
