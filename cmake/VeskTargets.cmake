include(${CMAKE_CURRENT_LIST_DIR}/VeskResources.cmake)

# vesk_add_library(NAME ROOT [DEPS ...])
# A static library built from every .cpp under ROOT; ROOT is also its include root.
function(vesk_add_library name root)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vesk_add_tests(DIR [DEPS ...])
# One GoogleTest program per *Test.cpp under DIR, named after the file, registered with CTest.
function(vesk_add_tests dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    if(VESK_TEST_ONLY AND NOT name MATCHES "${VESK_TEST_ONLY}")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${test})
    get_filename_component(reldir ${rel} DIRECTORY)
    string(REPLACE "/" "_" prefix "${reldir}")
    set(target "test_${prefix}_${name}")
    add_executable(${target} ${test} ${CMAKE_SOURCE_DIR}/tests/support/PrivateFftWisdom.cpp)
    # "vesk_tests" builds every test program and only what they need.
    if(NOT TARGET vesk_tests)
      add_custom_target(vesk_tests)
    endif()
    add_dependencies(vesk_tests ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Each folder XxxTest.resources/<ResourceName>/ beside a test is linked into it as that resource.
    get_filename_component(test_dir ${test} DIRECTORY)
    file(GLOB resource_folders LIST_DIRECTORIES true ${test_dir}/${name}.resources/*)
    foreach(folder ${resource_folders})
      if(IS_DIRECTORY ${folder})
        get_filename_component(resource ${folder} NAME)
        vesk_embed_resources(${target} ${resource} ${folder})
      endif()
    endforeach()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "VESK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      # FFT wisdom of the build's own, never the user's cache.
      ENVIRONMENT_MODIFICATION "VESK_FFT_WISDOM=set:${CMAKE_BINARY_DIR}/test-tmp/fftw3f.wisdom")
  endforeach()
endfunction()
