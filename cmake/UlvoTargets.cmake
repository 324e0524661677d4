# Helpers for the project's deliverables and their tests.

set(ULVO_WITH_X ${CMAKE_SOURCE_DIR}/scripts/with-x.sh)
# The deterministic stand-in for libFuzzer that runs a fuzz target in the tests.
set(ULVO_FUZZ_DRIVER ${CMAKE_SOURCE_DIR}/tests/support/FuzzDriver.cpp)

# A shared library of the engine: no "lib" prefix, staged beside the program.
function(ulvo_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "")
endfunction()

# A plug-in: hidden symbols, staged in Plugins/, no "lib" prefix. Its dynamic symbol table
# holds GetPluginDescription alone (or the EXPORTS given): hidden visibility reaches neither the
# static libraries it links nor the standard library's template instances, a version script does.
#   ulvo_plugin(<name> <sources...> [EXPORTS <symbols...>])
function(ulvo_plugin name)
  cmake_parse_arguments(P "" "" "EXPORTS" ${ARGN})
  if(NOT P_EXPORTS)
    set(P_EXPORTS GetPluginDescription)
  endif()
  list(JOIN P_EXPORTS "; " globals)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global: ${globals};\n  local: *;\n};\n")
  add_library(${name} MODULE ${P_UNPARSED_ARGUMENTS})
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--version-script=${map}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${ULVO_PLUGIN_DIR})
endfunction()

# One test program per tests/*Test.cpp file of a folder. Files ending in
# GLTest.cpp need an X server and OpenGL: each runs on a private Xvfb through
# scripts/with-x.sh and carries the label "gl"; all others carry the label "pure".
#   ulvo_add_tests(PREFIX <prefix> DIR <dir> LIBS <libraries...> [DEPENDS <targets built first...>])
function(ulvo_add_tests)
  cmake_parse_arguments(T "" "PREFIX;DIR" "LIBS;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*Test.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${T_PREFIX}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ULVO_TEST_BIN_DIR})
    if(T_DEPENDS)
      add_dependencies(${target} ${T_DEPENDS})
    endif()
    if(stem MATCHES "GLTest$")
      add_test(NAME ${target} COMMAND ${ULVO_WITH_X} --private $<TARGET_FILE:${target}>
               WORKING_DIRECTORY ${ULVO_TEST_BIN_DIR})
      set_tests_properties(${target} PROPERTIES LABELS gl)
    else()
      add_test(NAME ${target} COMMAND $<TARGET_FILE:${target}> WORKING_DIRECTORY ${ULVO_TEST_BIN_DIR})
      set_tests_properties(${target} PROPERTIES LABELS pure)
    endif()
  endforeach()
endfunction()

# A benchmark program (Google Benchmark), built with the project and run by hand:
#   ulvo_add_benchmark(<name> SOURCES <files...> LIBS <libraries...>)
function(ulvo_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ULVO_STAGE_DIR}/bin/Benchmarks)
endfunction()
