# jx_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ...)
# One test program per call. Its main (engine/testsupport) gives every test
# process a private home, data and runtime folder, so tests run in parallel
# (ctest -j) without sharing cross-process objects. Each test suite becomes
# a CTest entry of its own ("Suite.*", cmake/JXTestSuites.cmake, written when
# the program is linked), and so runs in a process of its own: one process
# per suite rather than per test starts a quarter as many processes (a Qt test
# program's start costs more than most of its tests) and sets a suite's
# shared fixture up once. Every program must also pass run whole in one
# process, in any order (the CTest entry "whole:<program>" runs it so, with
# its tests shuffled): the engine's process-wide
# objects (settings store, user manager, loaded dictionaries) are set up
# once per process, so a test that changes what later tests read gives it
# back, and a test whose subject is a fresh engine calls
# JX_RUN_IN_A_NEW_PROCESS() (engine/testsupport/jx_test_support.h).
#
# A test program's files are compiled in batches (a unity build): each test
# file parses the same large headers (GoogleTest, gmock, the engine's or Qt's),
# and a batch parses them once, which takes the test programs' compile time
# of a clean build from about 1,100 to about 170 CPU seconds. A test file
# whose helpers, fixtures or using directives would meet another file's in a
# batch keeps them in a namespace named after the file (and its tests in an
# anonymous namespace within it). Batches of 16 cost about as little as one
# batch per program and keep a program's files compiling in parallel;
# JX_UNITY_TESTS=OFF compiles the files one by one as before.
option(JX_UNITY_TESTS "Compile each test program's files in batches (unity build)" ON)
set(JX_UNITY_TESTS_BATCH 16 CACHE STRING "Test files per batch of a unity build (0: all in one)")
function(jx_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT JX_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} jx_testmain GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test programs are compiled without optimisation: the code they test is
  # in the libraries, built as the build type says, and optimising the test
  # files themselves costs about 40% of their compile time (most of a clean
  # build's) for no gain in what they check.
  target_compile_options(${T_NAME} PRIVATE -O0)
  if(JX_UNITY_TESTS)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${JX_UNITY_TESTS_BATCH})
  endif()
  # The label tells these tests from the script checks: the sanitizer run of
  # tools/run-tests.sh runs the programs whole instead of suite by suite.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake)
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${T_NAME}> -DOUT=${suites} -DTIMEOUT=1500
            -P ${PROJECT_SOURCE_DIR}/cmake/JXTestSuites.cmake
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS [==[${suites}]==])\n"
       "  include([==[${suites}]==])\n"
       "else()\n"
       "  add_test([=[${T_NAME}_NOT_BUILT]=] ${T_NAME}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
  # The program once more, whole, in one process, its tests shuffled
  # (tools/run-whole.sh): state one test leaves for another fails it. The
  # test command runs these and the script checks; the suite entries are
  # there to run a part alone (ctest -L gtest -R Suite). Bigger programs
  # (more test files) start first, so that the longest runs do not end last.
  # The normal build runs them twice over in the one process, so that a test
  # that leaves behind what it made, or finds it there, fails; the sanitizer
  # build, several times slower, once.
  list(LENGTH T_SOURCES files)
  set(repeat)
  if(NOT JX_SANITIZE)
    set(repeat --gtest_repeat=2)
  endif()
  add_test(NAME whole:${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/tools/run-whole.sh $<TARGET_FILE:${T_NAME}> ${repeat})
  set_tests_properties(whole:${T_NAME} PROPERTIES TIMEOUT 1500 LABELS whole COST ${files})
endfunction()

# jx_add_benchmark(NAME name SOURCES a.cpp ... LIBS lib ...)
function(jx_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT JX_BUILD_BENCHMARKS)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
