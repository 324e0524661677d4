# Run by ctest when it starts (see ulvo_add_suites): lists the suites of a test program and adds
# one test per suite, <prefix>_<file>.<suite>, named after the source file of the suite's first
# test (so "-R Editor_EndToEndGLTest" picks that file's suites). A "gl" suite whose name starts with
# "Desktop" also runs under a window manager, as <prefix>_<file>.<suite>UnderWindowManager. The list
# is kept beside the program's build files and made again only when the program or the calling
# script is newer.
#   ulvo_list_suites(<program> <list file> <prefix> <label> <with-x script> <working directory> <caller>)
function(ulvo_list_suites program list prefix label withX workingDirectory caller)
  if(NOT EXISTS "${program}")
    # Not built yet: one entry that fails and says so.
    get_filename_component(name "${program}" NAME)
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${list}" OR "${program}" IS_NEWER_THAN "${list}" OR "${caller}" IS_NEWER_THAN "${list}")
    set(json "${list}.json")
    execute_process(COMMAND "${program}" --gtest_list_tests "--gtest_output=json:${json}"
                    WORKING_DIRECTORY "${workingDirectory}"
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0 OR NOT EXISTS "${json}")
      message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${output}${errors}")
    endif()
    file(READ "${json}" listing)
    set(labels ${label})
    if(label STREQUAL "gl")
      set(command "\"${withX}\" --private \"${program}\"")
    elseif(label STREQUAL "egl")
      # OpenGL without a display: no X server is started and DISPLAY is taken away.
      set(command "env -u DISPLAY \"${program}\"")
      set(labels "\"gl;egl\"")
    else()
      set(command "\"${program}\"")
    endif()
    set(content "")
    string(JSON suites LENGTH "${listing}" testsuites)
    if(suites GREATER 0)
      math(EXPR last "${suites} - 1")
      foreach(index RANGE ${last})
        string(JSON suite GET "${listing}" testsuites ${index} name)
        string(JSON file GET "${listing}" testsuites ${index} testsuite 0 file)
        get_filename_component(file "${file}" NAME_WE)
        set(name "${prefix}_${file}.${suite}")
        string(APPEND content "add_test(\"${name}\" ${command} \"--gtest_filter=${suite}.*\")\n"
          "set_tests_properties(\"${name}\" PROPERTIES LABELS ${labels} WORKING_DIRECTORY \"${workingDirectory}\")\n")
        # A suite of how the editor behaves on a desktop runs a second time under a window manager.
        if(label STREQUAL "gl" AND suite MATCHES "^Desktop")
          string(APPEND content "add_test(\"${name}UnderWindowManager\" \"${withX}\" --private --window-manager "
            "\"${program}\" \"--gtest_filter=${suite}.*\")\n"
            "set_tests_properties(\"${name}UnderWindowManager\" PROPERTIES LABELS ${label} "
            "WORKING_DIRECTORY \"${workingDirectory}\")\n")
        endif()
      endforeach()
    endif()
    file(WRITE "${list}" "${content}")
  endif()
  include("${list}")
endfunction()
