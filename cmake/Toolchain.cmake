# Compiler settings shared by every target.
add_compile_options(-Wall -Wextra)

find_program(VESK_CCACHE ccache)
if(VESK_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VESK_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VESK_CCACHE})
endif()

find_program(VESK_MOLD mold)
if(VESK_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(VESK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VESK_FUZZ needs clang (CC=clang-22 CXX=clang++-22)")
  endif()
  # Every library gets the coverage the fuzzer steers by; only the fuzz programs link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
elseif(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
