include(${CMAKE_CURRENT_LIST_DIR}/VeskResources.cmake)

# Libraries are static, or shared with VESK_SHARED_LIBS (the test and fuzz trees).
if(VESK_SHARED_LIBS)
  set(VESK_LIBRARY_TYPE SHARED)
  # The embedded resources are then found through a registry in the platform library rather than
  # through each binary's own section (see platform/resource).
  add_compile_definitions(VESK_SHARED_LIBS=1)
  # In a folder of their own: code that looks beside its own binary (the factory library, the
  # wavetables, the automation library) finds there what it finds beside a test program, not
  # what the build writes beside the plug-in library.
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  # A library may name functions that only the programs above it define (the plug-in core calls the
  # product's factory); a program that never calls them links, as it links the static library.
  add_link_options(-Wl,--allow-shlib-undefined)
  # A program keeps every project library it names: the plug-in core's call into the product's
  # factory can be a test program's only path to the product library, which an as-needed link
  # (the toolchain's default) would drop, leaving the call unresolved at run time.
  add_link_options(-Wl,--no-as-needed)
  # The static forms of the libraries (for the plug-in library) are thin archives: they name the
  # shared libraries' objects rather than copying them.
  set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
else()
  set(VESK_LIBRARY_TYPE STATIC)
endif()

# vesk_static_twin(TARGET OUTVAR): the static form of a project library. In a tree of shared
# libraries it is TARGET_static, made from the very objects of TARGET (nothing compiles twice),
# linking the static forms of TARGET's own project libraries; otherwise TARGET itself.
function(vesk_static_twin target outvar)
  if(NOT TARGET ${target})
    set(${outvar} ${target} PARENT_SCOPE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  # Static libraries get a twin too: they may link shared ones.
  if(imported OR NOT type MATCHES "^(SHARED|STATIC)_LIBRARY$" OR target MATCHES "_static$")
    set(${outvar} ${target} PARENT_SCOPE)
    return()
  endif()
  set(twin ${target}_static)
  if(NOT TARGET ${twin})
    add_library(${twin} STATIC $<TARGET_OBJECTS:${target}>)
    get_target_property(deps ${target} LINK_LIBRARIES)
    set(static_deps "")
    if(deps)
      foreach(dep ${deps})
        vesk_static_twin(${dep} static_dep)
        list(APPEND static_deps ${static_dep})
      endforeach()
    endif()
    set_property(TARGET ${twin} PROPERTY INTERFACE_LINK_LIBRARIES ${static_deps})
    foreach(usage INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS)
      set_property(TARGET ${twin} PROPERTY INTERFACE_${usage} $<TARGET_PROPERTY:${target},INTERFACE_${usage}>)
    endforeach()
  endif()
  set(${outvar} ${twin} PARENT_SCOPE)
endfunction()

# vesk_self_contained(TARGET): TARGET links the static forms of the project's libraries even in a
# tree of shared libraries, as the plug-in library must: a host loads it alone, and its exports
# are its entry points only.
function(vesk_self_contained target)
  set_property(GLOBAL APPEND PROPERTY VESK_SELF_CONTAINED_TARGETS ${target})
endfunction()

# vesk_link_self_contained_targets(): applies vesk_self_contained once every target is known.
function(vesk_link_self_contained_targets)
  if(NOT VESK_SHARED_LIBS)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY VESK_SELF_CONTAINED_TARGETS)
  foreach(target ${targets})
    get_target_property(deps ${target} LINK_LIBRARIES)
    set(static_deps "")
    foreach(dep ${deps})
      vesk_static_twin(${dep} static_dep)
      list(APPEND static_deps ${static_dep})
    endforeach()
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${static_deps})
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
          AND NOT target MATCHES "^(test_|fuzz_replay_|vesk_link_check)" AND NOT target MATCHES "_static$")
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
# A library (static, or shared with VESK_SHARED_LIBS) built from every .cpp under ROOT, or only
# under the folders DIRS names (relative to ROOT); ROOT is also its include root.
function(vesk_add_library name root)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(patterns ${root}/*.cpp)
  if(ARG_DIRS)
    list(TRANSFORM ARG_DIRS PREPEND ${root}/ OUTPUT_VARIABLE patterns)
    list(TRANSFORM patterns APPEND /*.cpp)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  add_library(${name} ${VESK_LIBRARY_TYPE} ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vesk_test_labels(FILE OUTVAR): the labels a test file declares on a line of its own,
#   // Test labels: threaded x11
# near its top; the test stages of scripts/test choose their tests by these labels.
function(vesk_test_labels file outvar)
  file(STRINGS ${file} lines LIMIT_COUNT 40 REGEX "^// Test labels:")
  set(labels "")
  foreach(line ${lines})
    string(REGEX REPLACE "^// Test labels:" "" line "${line}")
    string(REGEX MATCHALL "[a-z0-9-]+" found "${line}")
    list(APPEND labels ${found})
  endforeach()
  set(${outvar} ${labels} PARENT_SCOPE)
endfunction()

# vesk_test_wanted(LABELS OUTVAR): whether a test with LABELS belongs in this tree: every test,
# unless VESK_TEST_LABELS names the labels of the only tests it builds.
function(vesk_test_wanted labels outvar)
  set(wanted TRUE)
  if(VESK_TEST_LABELS)
    set(wanted FALSE)
    foreach(label ${labels})
      if(label IN_LIST VESK_TEST_LABELS)
        set(wanted TRUE)
      endif()
    endforeach()
  endif()
  set(${outvar} ${wanted} PARENT_SCOPE)
endfunction()

# vesk_label_discovered_tests(TARGET LIST_VAR LABELS): gives every test that CTest discovers in
# TARGET (the names gtest_discover_tests puts into LIST_VAR) the LABELS. A list of labels cannot
# pass through gtest_discover_tests' PROPERTIES, so a file included after its own sets them.
function(vesk_label_discovered_tests target list_var labels)
  if(NOT labels)
    return()
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  # A fresh tree has no timings of earlier runs: the slow tests start first, so that none of them
  # is left running alone at the end.
  set(cost "")
  if("slow" IN_LIST labels)
    set(cost " COST 1000")
  endif()
  # The JACK tests share two dummy server slots (file locks). CTest hands them out as the resource
  # "jack_server" (the tree's test-resources.json, given with --resource-spec-file), so that those
  # waiting for a slot hold no runner's place while the other tests could run. Taking turns, they
  # are the longest chain of a run: they start first, and each holds two runners' places (the
  # program, its audio thread and the server) so that a loaded machine does not stretch the chain.
  if("jack" IN_LIST labels)
    if(NOT "slow" IN_LIST labels)
      set(cost " COST 500")
    endif()
    string(APPEND cost " RESOURCE_GROUPS jack_server:1 PROCESSORS 2")
  endif()
  file(GENERATE OUTPUT ${file} CONTENT
    "if(${list_var})\n  set_tests_properties(\${${list_var}} PROPERTIES LABELS \"${labels}\"${cost})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# vesk_environment_of_discovered_tests(TARGET LIST_VAR): the environment every discovered test of
# TARGET changes, in a file of its own as the labels are (a list cannot pass through PROPERTIES).
# FFT wisdom of the build's own, never the user's cache. Expected texts are written with a point:
# the numbers the programs show and write take the user's decimal separator, read once at load,
# so the tests run in the C locale whatever the caller's (LC_ALL and LC_NUMERIC unset, LANG C), and
# tests of a comma set LC_NUMERIC to a locale they build.
function(vesk_environment_of_discovered_tests target list_var)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  set(changes "VESK_FFT_WISDOM=set:${CMAKE_BINARY_DIR}/test-tmp/fftw3f.wisdom;LC_ALL=unset:;LC_NUMERIC=unset:;LANG=set:C.UTF-8")
  file(GENERATE OUTPUT ${file} CONTENT
    "if(${list_var})\n  set_tests_properties(\${${list_var}} PROPERTIES ENVIRONMENT_MODIFICATION \"${changes}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# vesk_add_tests(DIR [DEPS ...])
# One GoogleTest program per *Test.cpp under DIR, named after the file, registered with CTest.
function(vesk_add_tests dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    vesk_test_labels(${test} labels)
    vesk_test_wanted("${labels}" wanted)
    if(NOT wanted)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${test})
    get_filename_component(reldir ${rel} DIRECTORY)
    string(REPLACE "/" "_" prefix "${reldir}")
    set(target "test_${prefix}_${name}")
    # Every test program links the one object of this, compiled once for the tree.
    if(NOT TARGET vesk_private_user_files)
      add_library(vesk_private_user_files OBJECT ${CMAKE_SOURCE_DIR}/tests/support/PrivateUserFiles.cpp)
      target_include_directories(vesk_private_user_files PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    endif()
    add_executable(${target} ${test} $<TARGET_OBJECTS:vesk_private_user_files>)
    # "vesk_tests" builds every test program and only what they need.
    if(NOT TARGET vesk_tests)
      add_custom_target(vesk_tests)
    endif()
    add_dependencies(vesk_tests ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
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
    # The tests are listed as each program is linked, in parallel with the build, not one
    # program after another when CTest starts. Listing a large sanitizer program's tests on a busy
    # machine can take far longer than the default five seconds.
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 300 TEST_LIST ${target}_TESTS
      PROPERTIES ENVIRONMENT "VESK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    vesk_environment_of_discovered_tests(${target} ${target}_TESTS)
    vesk_label_discovered_tests(${target} ${target}_TESTS "${labels}")
  endforeach()
endfunction()
