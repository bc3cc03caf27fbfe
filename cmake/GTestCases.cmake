# Read by ctest as it reads the tests (see DisplayTests.cmake): one entry per case of a GoogleTest
# executable, run as <wrapper> <executable> --gtest_filter=<suite>.<case>.
function(quoravel_add_gtest_cases name executable timeout wrapper)
  # Where the cases cannot be listed, one entry stands for them: its command does not exist, so it
  # fails, under a name that says why.
  if(NOT EXISTS "${executable}")
    add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
    set_tests_properties(${name}_NOT_BUILT PROPERTIES LABELS display)
    return()
  endif()
  execute_process(COMMAND "${executable}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    add_test(${name}_NOT_LISTED ${name}_NOT_LISTED)
    set_tests_properties(${name}_NOT_LISTED PROPERTIES LABELS display)
    return()
  endif()
  # A parameterised case's line ends in "  # GetParam() = <value>", and the value may hold anything.
  string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+\\.)$")
      set(suite ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  ([^ ]+)$")
      set(case ${suite}${CMAKE_MATCH_1})
      add_test(${name}.${case} ${wrapper} "${executable}" --gtest_filter=${case})
      set_tests_properties(${name}.${case} PROPERTIES LABELS display TIMEOUT ${timeout})
      # Under its filter alone, a disabled case would run nothing and pass.
      if(case MATCHES "(^|[./])DISABLED_")
        set_tests_properties(${name}.${case} PROPERTIES DISABLED TRUE)
      endif()
    endif()
  endforeach()
endfunction()
