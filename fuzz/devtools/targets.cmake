# Developer tools: lines typed into the hidden adventure and the developer console, and
# routing table files.
if(TARGET vesk_devtools_modconsole)
  vesk_fuzz_target(devtools_adventure SOURCES devtools/AdventureInputFuzz.cpp DEPS vesk_devtools_modconsole)
  vesk_fuzz_target(devtools_routing_table SOURCES devtools/RoutingTableFuzz.cpp DEPS vesk_devtools_modconsole)
endif()
if(TARGET vesk_devtools_console)
  vesk_fuzz_target(devtools_console_line SOURCES devtools/ConsoleLineFuzz.cpp DEPS vesk_devtools_console)
endif()
