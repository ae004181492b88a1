# The skin generator's captions: the manifest rows' caption keys, which a designer edits.
find_package(Freetype REQUIRED)
vesk_fuzz_target(skingen_caption SOURCES skingen/CaptionFuzz.cpp ../tools/skingen/Caption.cpp
  DEPS canvasui Freetype::Freetype)
foreach(target fuzz_skingen_caption fuzz_replay_skingen_caption)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  endif()
endforeach()
