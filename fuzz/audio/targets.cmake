# Readers of sample files.
vesk_fuzz_target(wav_decoder SOURCES audio/WavDecoderFuzz.cpp DEPS zoriduz)
vesk_fuzz_target(aiff_decoder SOURCES audio/AiffDecoderFuzz.cpp DEPS zoriduz)
vesk_fuzz_target(detect_file_type SOURCES audio/DetectFileTypeFuzz.cpp DEPS zoriduz)
vesk_fuzz_target(clip_read SOURCES audio/ClipReadFuzz.cpp DEPS zoriduz)
