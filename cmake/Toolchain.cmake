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

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
