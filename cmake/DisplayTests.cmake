# quoravel_display_tests(<name> <target> [WRAPPER <command>...])
# One ctest entry per GoogleTest case of <target>, named <name>.<suite>.<case>, labelled
# "display": each runs as <command> <executable> --gtest_filter=<suite>.<case>, so that every case
# has a time limit, a private bus and an X server of its own.
#
# ctest lists the cases as it starts (TEST_INCLUDE_FILES, cmake/GTestCases.cmake), with the bare
# executable. gtest_discover_tests is not used: before CMake 3.29 its only way to put a command in
# front of the executable is CROSSCOMPILING_EMULATOR, which it uses for the listing too, and would
# start a bus and an X server just to list the cases.
#
# A case's time limit. The slowest case took 9 s here, in a run whose shell_display cases took
# 83 s in all; those cases have taken 531 s on a loaded machine, which would make it a minute.
set(QUORAVEL_DISPLAY_CASE_TIMEOUT 180)

function(quoravel_display_tests name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "WRAPPER")
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake)
  file(GENERATE OUTPUT ${include} CONTENT
       "include([==[${CMAKE_SOURCE_DIR}/cmake/GTestCases.cmake]==])
quoravel_add_gtest_cases([==[${name}]==] [==[$<TARGET_FILE:${target}>]==]
                         ${QUORAVEL_DISPLAY_CASE_TIMEOUT} [==[${arg_WRAPPER}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
