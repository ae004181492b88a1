# Developer tools: lines typed into the hidden adventure.
if(TARGET vesk_devtools_modconsole)
  vesk_fuzz_target(devtools_adventure SOURCES devtools/AdventureInputFuzz.cpp DEPS vesk_devtools_modconsole)
endif()
