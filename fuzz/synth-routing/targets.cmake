# Modulation routing blocks from presets, host state and the pool clipboard.
vesk_fuzz_target(routing_block SOURCES synth-routing/RoutingBlockFuzz.cpp DEPS vesk)
