# Writes the CTest entries of one test program, one per test suite, from the
# program's own list of its tests (run after the program is linked):
#
#   cmake -DPROGRAM=<path> -DOUT=<file.cmake> -DTIMEOUT=<seconds> -P JXTestSuites.cmake
#
# Each entry runs the suite's tests in one process of their own
# (--gtest_filter=Suite.*), labelled gtest. The program's main makes private
# folders for each process, so the entries run in parallel.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # A suite's line starts in the first column: "Suite." or "Inst/Suite/0.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND suites ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
set(text "")
foreach(suite IN LISTS suites)
  string(APPEND text "add_test([=[${suite}.*]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
                     "set_tests_properties([=[${suite}.*]=] PROPERTIES TIMEOUT ${TIMEOUT} LABELS gtest)\n")
endforeach()
file(WRITE ${OUT} "${text}")
