# Readers of answers from the network.
vesk_fuzz_target(http_answer SOURCES network/HttpAnswerFuzz.cpp DEPS platform)
if(TARGET fuzz_http_answer)
  target_include_directories(fuzz_http_answer PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
if(TARGET fuzz_replay_http_answer)
  target_include_directories(fuzz_replay_http_answer PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
