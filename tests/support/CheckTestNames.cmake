# Lists the cases of every test executable given in EXECUTABLES (a list) and
# fails when a case name would change from one build to the next or would not
# say what it tests: a parameter printed as raw object bytes, a pointer value,
# or two cases that CTest would give the same name.
#
#   cmake -DEXECUTABLES="a;b" -P CheckTestNames.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXECUTABLES)
  message(FATAL_ERROR "EXECUTABLES is empty")
endif()

set(problems "")
set(checked 0)
foreach(executable IN LISTS EXECUTABLES)
  execute_process(COMMAND "${executable}" --gtest_list_tests
    OUTPUT_VARIABLE output RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${executable} --gtest_list_tests failed (${result}): ${errors}")
  endif()
  get_filename_component(program "${executable}" NAME)
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suite "")
  set(seen "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^  ")
      string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    string(STRIP "${line}" test)
    if(test MATCHES "object <|pointing to|0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]")
      string(SUBSTRING "${test}" 0 160 shown)
      list(APPEND problems "${program}: ${suite}.${shown}")
    endif()
    # The name CTest makes: an index is replaced by the printed parameter.
    string(REGEX REPLACE "/[0-9]+[ #]+GetParam\\(\\) = " "/" ctestName "${suite}.${test}")
    string(MD5 key "${ctestName}")
    if(key IN_LIST seen)
      string(SUBSTRING "${ctestName}" 0 160 shown)
      list(APPEND problems "${program}: two cases named ${shown}")
    endif()
    list(APPEND seen "${key}")
  endforeach()
endforeach()

list(LENGTH problems count)
if(count GREATER 0)
  string(REPLACE ";" "\n  " shown "${problems}")
  message(FATAL_ERROR "${count} test names are not stable or not unique:\n  ${shown}")
endif()
message(STATUS "${checked} test names checked, all stable and unique")
