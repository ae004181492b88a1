# Readers of what network peers send.
vesk_fuzz_target(peer_session SOURCES audio-device/PeerSessionFuzz.cpp DEPS standalone)
