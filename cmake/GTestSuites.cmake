# Run in script mode after a test program is linked: lists its GoogleTest
# suites into CTEST_FILE as kbzn_suites, which the program's CTest include
# file (kbzn_test in cmake/Project.cmake) turns into one test for each suite.
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -P GTestSuites.cmake

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  TIMEOUT 60
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}")
endif()

# A suite's line starts in the first column ("Suite." or, for a typed or
# parametrised suite, "Prefix/Suite/0.  # TypeParam = ..."); its tests'
# lines are indented.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "set(kbzn_suites\n")
foreach(suite IN LISTS suites)
  string(APPEND script "  [==[${suite}]==]\n")
endforeach()
string(APPEND script ")\n")
file(WRITE "${CTEST_FILE}" "${script}")
