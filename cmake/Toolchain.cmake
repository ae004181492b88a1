# Compiler settings shared by every target.
add_compile_options(-Wall -Wextra)

find_program(VESK_CCACHE ccache)
if(VESK_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VESK_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VESK_CCACHE})
endif()

# lld links the many test programs quickly. Not mold: Debian's mold 1.10 can lay the read-only-after-
# relocation range of a program with thread-local data over an unmapped page, and such a program then
# fails to start ("cannot apply additional memory protection after relocation").
find_program(VESK_LLD ld.lld)
if(VESK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The sanitizer trees keep line tables only: their reports name every frame's function, file and
# line, at a fraction of the full debug information's size and link time.
set(VESK_SANITIZER_DEBUG -g1)
if(VESK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VESK_FUZZ needs clang (CC=clang-22 CXX=clang++-22)")
endif()
if(VESK_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer ${VESK_SANITIZER_DEBUG})
  add_link_options(-fsanitize=thread)
elseif(VESK_SANITIZER STREQUAL "realtime")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
    message(FATAL_ERROR "VESK_SANITIZER=realtime needs clang 20 or newer (CC=clang-22 CXX=clang++-22)")
  endif()
  # The marks are checked as the code runs; clang's compile-time check of the same marks would
  # flag every unmarked callee, so it stays off here.
  add_compile_options(-fsanitize=realtime -fno-omit-frame-pointer ${VESK_SANITIZER_DEBUG} -Wno-function-effects)
  add_link_options(-fsanitize=realtime)
elseif(VESK_SANITIZE OR VESK_FUZZ)
  # -O1 as the sanitizer's makers advise: unoptimised, the editor's drawing and the displays'
  # analysis ran a hundred times slower than in release, and a test that paints the editor took
  # many minutes. The checks stay as they are at -O0.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -O1 ${VESK_SANITIZER_DEBUG})
  add_link_options(-fsanitize=address,undefined)
  if(VESK_FUZZ)
    # One tree for the tests and the fuzzers: the libraries get the coverage the fuzzer steers by,
    # the fuzz programs alone link libFuzzer (fuzz/CMakeLists.txt). The test programs' own code
    # needs no coverage; in the libraries the sanitizer runtime's empty hooks take it.
    add_compile_options($<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-fsanitize=fuzzer-no-link>)
  endif()
endif()
