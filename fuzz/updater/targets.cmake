# The updater's readers of what its servers send.
vesk_fuzz_target(updater_versions SOURCES updater/VersionsListFuzz.cpp DEPS updater)
vesk_fuzz_target(updater_page SOURCES updater/MarketingPageFuzz.cpp DEPS updater)
