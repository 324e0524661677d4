# Helpers for the project's deliverables and their tests.

set(ULVO_WITH_X ${CMAKE_SOURCE_DIR}/scripts/with-x.sh)

# Each library sees only its own headers and those of the libraries it links, so a header
# that reaches into a library above it fails to compile. A target's public include root,
# build/include/<target>/, holds one link, <folder> -> the source folder, so that every
# source keeps including "Folder/File.h".
#   ulvo_public_headers(<target> [<folder relative to the source root>])
# The folder defaults to the folder of the calling CMakeLists.txt.
function(ulvo_public_headers target)
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  else()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The shared test helpers, "support/File.h" from tests/support/.
add_library(UlvoTestSupport INTERFACE)
target_include_directories(UlvoTestSupport INTERFACE ${CMAKE_SOURCE_DIR}/tests)
# The allocation counter's replacements of operator new and delete, for the test programs that read
# the counts (support/AllocationCounter.h): they link it, once for all their files.
add_library(UlvoAllocationCounter STATIC ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
target_link_libraries(UlvoAllocationCounter PUBLIC UlvoTestSupport)

# Every plug-in of the staged Plugins/ folder (flow-graph and loader plug-ins) with the staged
# content: what a test or benchmark that runs sample graphs or several plug-ins builds first.
add_custom_target(UlvoAllPlugins)
add_dependencies(UlvoAllPlugins StageContent SampleContent)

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

# A flow-graph plug-in. Every one has the same shape, and a new one copies it:
#   Plugins/Divededav/<Name>/src/      one source file per filter, and <Name>.cpp, the entry
#                                      (its PluginDescription and GetPluginDescription)
#   Plugins/Divededav/<Name>/tests/    *Test.cpp and *GLTest.cpp
#   Plugins/Divededav/<Name>/CMakeLists.txt:
#     file(GLOB SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
#     ulvo_filter_plugin(<Name> SOURCES ${SOURCES} LIBS GLRenderDevice)
#     ulvo_add_tests(PREFIX <Name> DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests LIBS <Name>Headers GLRenderDevice
#                    DEPENDS <Name>)
#   and add_subdirectory(Divededav/<Name>) in Plugins/CMakeLists.txt.
# LIBS names what the filters use: GLRenderDevice for OpenGL filters (it brings the flow-graph
# library, the engine, GLEW and OpenGL), DiveDedav alone for filters without a device. The
# plug-in compiles its filter sources itself (a static library would drop their registrars).
# Its headers, src/ and tests/support/ alike, are included as "Plugins/Divededav/<Name>/src/File.h";
# the interface target <Name>Headers gives them to the plug-in and to its tests. Its tests start a
# core on the staged tree (tests/support/StagedCore.h), whose plug-in manager loads the
# plug-in from bin/Win32/Plugins/, and make its filters through the filter registry, as the
# editor does; Plugins/Divededav/SampleFilters/ is the example.
#   ulvo_filter_plugin(<name> SOURCES <sources...> LIBS <libraries...>)
function(ulvo_filter_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}Headers INTERFACE)
  ulvo_public_headers(${name}Headers)
  ulvo_plugin(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${name}Headers ${P_LIBS})
  add_dependencies(UlvoAllPlugins ${name})
endfunction()

# Test programs and benchmarks carry no debug information in the RelWithDebInfo build: it is
# most of their compile and link time and of their size, and a failing test names its file and
# line itself. The program, the libraries and the plug-ins keep theirs.
function(ulvo_without_debug_info target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g0>)
  target_link_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:LINKER:--strip-debug>)
endfunction()

# Test code also goes at -O1 in that build: a test file's time goes into parsing and instantiating
# the test framework's and the helpers' templates, not into loops worth -O2, and -O1 takes about a
# fifth off each one's compile time. The code under test keeps the build's own optimisation.
function(ulvo_test_code target)
  ulvo_without_debug_info(${target})
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
endfunction()

# A test program's files are compiled eight at a time, each batch as one source: most of a test
# file's compile time is spent on the headers it shares with the others (the test framework, the
# toolkit, the engine), and a batch reads them once. So the names a test file declares at file
# scope, anonymous namespace included, must differ from those of the other files of its program;
# a clash is a compile error. GCC's warning about a type of the anonymous namespace used by a
# test class outside it is meant for headers and does not apply to a batched source file.
# -DULVO_BATCHED_TESTS=OFF compiles each test file alone (the build of one changed file is
# shorter, the whole build longer).
option(ULVO_BATCHED_TESTS "Compile the files of a test program in batches" ON)
function(ulvo_batched_sources target)
  if(NOT ULVO_BATCHED_TESTS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# The recording parameter pane (support/RecordingInstrumenter.h), compiled once for the test
# programs and benchmarks that play a user in a filter's pane: they link it.
add_library(UlvoRecordingInstrumenter STATIC ${CMAKE_SOURCE_DIR}/tests/support/RecordingInstrumenter.cpp)
target_link_libraries(UlvoRecordingInstrumenter PUBLIC UlvoTestSupport DiveDedav)
ulvo_without_debug_info(UlvoRecordingInstrumenter)

# CTest entries for a test program: one per GoogleTest suite, <prefix>_<file>.<suite> (the suite's
# source file without extension), each running the suite alone in a process of its own, so CTest
# runs suites in parallel and the environments and process-wide settings of one file never meet
# another's. The suites are listed from the program when ctest starts (and again whenever the
# program is newer than the list), so a build needs no X server; with the label "gl" each entry
# runs on a private Xvfb through scripts/with-x.sh.
#   ulvo_add_suites(<program target> <prefix> <label>)
function(ulvo_add_suites target prefix label)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"include(\"${CMAKE_SOURCE_DIR}/cmake/UlvoSuites.cmake\")
ulvo_list_suites(\"$<TARGET_FILE:${target}>\" \"${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake\"
                 \"${prefix}\" \"${label}\" \"${ULVO_WITH_X}\" \"${ULVO_TEST_BIN_DIR}\" \"${script}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# A test program of the given sources, staged in bin/Tests/, with its suites registered.
#   ulvo_test_program(<target> <prefix> <label> SOURCES <files...> LIBS <libraries...>
#                     [DEPENDS <targets...>] [DEFINITIONS <definitions...>])
function(ulvo_test_program target prefix label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} UlvoTestSupport GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ULVO_TEST_BIN_DIR})
  ulvo_test_code(${target})
  ulvo_batched_sources(${target})
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${T_DEFINITIONS})
  endif()
  ulvo_add_suites(${target} ${prefix} ${label})
endfunction()

# The tests of a folder: its *Test.cpp files that need no display form the program
# <prefix>_Tests (label "pure"), its *GLTest.cpp files, which need an X server and OpenGL, the
# program <prefix>_GLTests (label "gl"), its *EGLTest.cpp files, which need OpenGL through EGL and
# run without DISPLAY and without any X server, the program <prefix>_EGLTests (labels "gl" and
# "egl"). A file named in ALONE forms a program of its own,
# <prefix>_<file>: it sets process-wide state at start-up that the others must not see. The
# sources of the folder's support/ (heavy helpers its tests share) are compiled once, into the
# static library <prefix>TestSupport that every program of the folder links.
#   ulvo_add_tests(PREFIX <prefix> DIR <dir> LIBS <libraries...> [DEPENDS <targets built first...>]
#                  [DEFINITIONS <definitions...>] [ALONE <file names without extension...>])
function(ulvo_add_tests)
  cmake_parse_arguments(T "" "PREFIX;DIR" "LIBS;DEPENDS;DEFINITIONS;ALONE" ${ARGN})
  file(GLOB support CONFIGURE_DEPENDS ${T_DIR}/support/*.cpp)
  if(support)
    add_library(${T_PREFIX}TestSupport STATIC ${support})
    target_link_libraries(${T_PREFIX}TestSupport PUBLIC ${T_LIBS} UlvoTestSupport GTest::gtest)
    ulvo_test_code(${T_PREFIX}TestSupport)
    list(APPEND T_LIBS ${T_PREFIX}TestSupport)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*Test.cpp)
  set(pure)
  set(gl)
  set(egl)
  set(programs)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(label pure)
    if(stem MATCHES "EGLTest$")
      set(label egl)
    elseif(stem MATCHES "GLTest$")
      set(label gl)
    endif()
    if(stem IN_LIST T_ALONE)
      list(APPEND programs "${T_PREFIX}_${stem}|${label}|${src}")
    else()
      list(APPEND ${label} ${src})
    endif()
  endforeach()
  if(pure)
    list(JOIN pure "," files)
    list(APPEND programs "${T_PREFIX}_Tests|pure|${files}")
  endif()
  if(gl)
    list(JOIN gl "," files)
    list(APPEND programs "${T_PREFIX}_GLTests|gl|${files}")
  endif()
  if(egl)
    list(JOIN egl "," files)
    list(APPEND programs "${T_PREFIX}_EGLTests|egl|${files}")
  endif()
  foreach(program ${programs})
    string(REPLACE "|" ";" fields "${program}")
    list(GET fields 0 target)
    list(GET fields 1 label)
    list(GET fields 2 files)
    string(REPLACE "," ";" files "${files}")
    ulvo_test_program(${target} ${T_PREFIX} ${label} SOURCES ${files} LIBS ${T_LIBS}
                      DEPENDS ${T_DEPENDS} DEFINITIONS ${T_DEFINITIONS})
  endforeach()
endfunction()

# A benchmark program (Google Benchmark), run by hand. No test needs one, so the default build
# leaves them out; the target UlvoBenchmarks (scripts/benchmarks.sh builds it) makes them all.
#   ulvo_add_benchmark(<name> SOURCES <files...> LIBS <libraries...> [DEPENDS <targets built first...>])
add_custom_target(UlvoBenchmarks)
function(ulvo_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  add_dependencies(UlvoBenchmarks ${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} UlvoTestSupport benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ULVO_STAGE_DIR}/bin/Benchmarks)
  ulvo_without_debug_info(${name})
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
endfunction()

# The sanitizers of the fuzz targets: every smoke test of a fuzz target, and the code it runs, is
# built with them in the normal build, so an out-of-bounds access or undefined behaviour fails it.
set(ULVO_SANITIZE_COMPILE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(ULVO_SANITIZE_LINK_FLAGS -fsanitize=address,undefined)

# Builds the target with the sanitizers in the normal build, at -O1 as the sanitizers' own
# documentation advises: instrumented code is the slowest to compile, and -O2 adds most to it.
#   ulvo_sanitized(<target> PUBLIC|PRIVATE)
function(ulvo_sanitized target scope)
  target_compile_options(${target} ${scope} ${ULVO_SANITIZE_COMPILE_FLAGS} $<$<CONFIG:RelWithDebInfo>:-O1>)
  target_link_options(${target} ${scope} ${ULVO_SANITIZE_LINK_FLAGS})
endfunction()

set(ULVO_FUZZ_DRIVER ${CMAKE_SOURCE_DIR}/tests/support/FuzzDriver.cpp)

# <library>Sanitized: a copy of a static library built with the sanitizers (and, with ULVO_FUZZ,
# libFuzzer's coverage instrumentation), linking the sanitized copies of the libraries it links.
# Built only for the fuzz targets that link it.
function(ulvo_sanitized_copy library)
  get_target_property(sources ${library} SOURCES)
  get_target_property(dir ${library} SOURCE_DIR)
  set(absolute)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND absolute ${source})
    else()
      list(APPEND absolute ${dir}/${source})
    endif()
  endforeach()
  set(copy ${library}Sanitized)
  add_library(${copy} STATIC EXCLUDE_FROM_ALL ${absolute})
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(links ${library} LINK_LIBRARIES)
  set(mapped)
  foreach(link ${links})
    if(TARGET ${link}Sanitized)
      list(APPEND mapped ${link}Sanitized)
    else()
      list(APPEND mapped ${link})
    endif()
  endforeach()
  target_link_libraries(${copy} PUBLIC ${mapped})
  ulvo_sanitized(${copy} PUBLIC)
  if(ULVO_FUZZ)
    target_compile_options(${copy} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# A fuzz target: SOURCE defines LLVMFuzzerTestOneInput over the code of SOURCES (compiled with it)
# and LIBS (sanitized copies). The tests run it through a small deterministic driver (test
# <name>_Fuzz: the seeds, every truncation of them and a few thousand mutations) built with the
# sanitizers; with ULVO_FUZZ it is also built as the libFuzzer program fuzz/<name>Fuzzer. With X
# the code needs an X server: the smoke test runs on a private Xvfb and carries the label "gl", and
# it is built without the sanitizers (the toolkit's own libraries would be reported) and without a
# libFuzzer program.
#   ulvo_fuzz_target(<name> SOURCE <file> SEEDS <dirs...> [SOURCES <files...>] [LIBS <libraries...>]
#                    [DEFINITIONS <definitions...>] [DEPENDS <targets built first...>] [X])
function(ulvo_fuzz_target name)
  cmake_parse_arguments(F "X" "SOURCE" "SEEDS;SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
  set(programs ${name}FuzzSmoke)
  add_executable(${name}FuzzSmoke ${F_SOURCE} ${F_SOURCES} ${ULVO_FUZZ_DRIVER})
  set_target_properties(${name}FuzzSmoke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ULVO_TEST_BIN_DIR})
  if(F_X)
    add_test(NAME ${name}_Fuzz COMMAND ${ULVO_WITH_X} --private $<TARGET_FILE:${name}FuzzSmoke> ${F_SEEDS}
             WORKING_DIRECTORY ${ULVO_TEST_BIN_DIR})
    set(label gl)
  else()
    add_test(NAME ${name}_Fuzz COMMAND ${name}FuzzSmoke ${F_SEEDS} WORKING_DIRECTORY ${ULVO_TEST_BIN_DIR})
    set(label pure)
  endif()
  # A small quarantine keeps thousands of short runs fast (the default one makes every run fault
  # in fresh pages); a use after free within a run is still caught.
  set_tests_properties(${name}_Fuzz PROPERTIES LABELS ${label}
    ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=16;UBSAN_OPTIONS=print_stacktrace=1")
  if(ULVO_FUZZ AND NOT F_X)
    list(APPEND programs ${name}Fuzzer)
    add_executable(${name}Fuzzer ${F_SOURCE} ${F_SOURCES})
    target_compile_options(${name}Fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}Fuzzer PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}Fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
  # The fuzz source lives in <folder>/fuzz/; the program sees that folder's headers.
  get_filename_component(folder ${F_SOURCE} ABSOLUTE)
  get_filename_component(folder ${folder} DIRECTORY)
  get_filename_component(folder ${folder} DIRECTORY)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
  foreach(program ${programs})
    if(NOT F_X)
      ulvo_sanitized(${program} PRIVATE)
    endif()
    target_link_libraries(${program} PRIVATE ${F_LIBS} UlvoTestSupport)
    ulvo_public_headers(${program} ${folder})
    if(F_DEFINITIONS)
      target_compile_definitions(${program} PRIVATE ${F_DEFINITIONS})
    endif()
    if(F_DEPENDS)
      add_dependencies(${program} ${F_DEPENDS})
    endif()
  endforeach()
endfunction()
