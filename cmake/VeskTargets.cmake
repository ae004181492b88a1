include(${CMAKE_CURRENT_LIST_DIR}/VeskResources.cmake)

# The test programs fall into VESK_TEST_BATCHES batches, dealt out in turn: target vesk_tests_batch_<k>
# builds batch k, its tests carry the label "batch-<k>", and test-batches/batch-<k>.txt lists its
# programs, so a machine short of disk can build, run and delete one batch at a time.
set(VESK_TEST_BATCHES 1 CACHE STRING "How many batches the test programs are dealt into")

# vesk_test_batch(TARGET OUTVAR): puts TARGET in the next batch and answers the batch's label.
function(vesk_test_batch target outvar)
  get_property(count GLOBAL PROPERTY VESK_TEST_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR batch "${count} % ${VESK_TEST_BATCHES}")
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY VESK_TEST_COUNT ${count})
  if(NOT TARGET vesk_tests_batch_${batch})
    add_custom_target(vesk_tests_batch_${batch})
  endif()
  add_dependencies(vesk_tests_batch_${batch} ${target})
  set_property(GLOBAL APPEND PROPERTY VESK_TEST_BATCH_${batch} ${target})
  set(${outvar} "batch-${batch}" PARENT_SCOPE)
endfunction()

# vesk_write_test_batches(): the list files of the batches; called once every test is known.
function(vesk_write_test_batches)
  math(EXPR last "${VESK_TEST_BATCHES} - 1")
  foreach(batch RANGE ${last})
    get_property(targets GLOBAL PROPERTY VESK_TEST_BATCH_${batch})
    set(files "")
    foreach(target ${targets})
      string(APPEND files "$<TARGET_FILE:${target}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-batches/batch-${batch}.txt CONTENT "${files}")
  endforeach()
endfunction()

# vesk_add_programs_target(): "vesk_programs" builds every library and program but no test program.
function(vesk_add_programs_target)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${found})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$"
          AND NOT target MATCHES "^(test_|fuzz_replay_)")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  add_custom_target(vesk_programs)
  if(targets)
    add_dependencies(vesk_programs ${targets})
  endif()
endfunction()

# vesk_add_library(NAME ROOT [DIRS ...] [DEPS ...])
# A static library built from every .cpp under ROOT, or only under the folders DIRS names
# (relative to ROOT); ROOT is also its include root.
function(vesk_add_library name root)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(patterns ${root}/*.cpp)
  if(ARG_DIRS)
    list(TRANSFORM ARG_DIRS PREPEND ${root}/ OUTPUT_VARIABLE patterns)
    list(TRANSFORM patterns APPEND /*.cpp)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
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
    vesk_test_batch(${target} batch)
    # Listing a large sanitizer program's tests on a busy machine can take far longer than the
    # default five seconds, and one slow listing stops the whole run.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
      PROPERTIES LABELS ${batch} ENVIRONMENT "VESK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      # FFT wisdom of the build's own, never the user's cache.
      ENVIRONMENT_MODIFICATION "VESK_FFT_WISDOM=set:${CMAKE_BINARY_DIR}/test-tmp/fftw3f.wisdom")
  endforeach()
endfunction()
