# Readers of what network peers send.
vesk_fuzz_target(peer_session SOURCES audio-device/PeerSessionFuzz.cpp DEPS standalone)
vesk_fuzz_target(audio_source SOURCES audio-device/AudioSourceFuzz.cpp DEPS standalone)
