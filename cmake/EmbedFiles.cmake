# Writes a C++ source that holds every file under ROOT as a byte array, plus a table of
# platform::PageFile entries named NAME (and NAME_count). Run with cmake -P.
#   -DROOT=<dir> -DOUTPUT=<file.cpp> -DNAME=<symbol> [-DFILES=<a;b;...>]  (FILES: paths under ROOT)
if(NOT DEFINED FILES OR FILES STREQUAL "")
  file(GLOB_RECURSE FILES RELATIVE "${ROOT}" LIST_DIRECTORIES false "${ROOT}/*")
  list(SORT FILES)
endif()

set(arrays "")
set(entries "")
set(index 0)
foreach(rel IN LISTS FILES)
  file(READ "${ROOT}/${rel}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  # A trailing zero keeps zero-length files valid and text files usable as C strings.
  string(APPEND arrays "const unsigned char ${NAME}_${index}[] = {\n${bytes}0x00};\n")
  string(APPEND entries "    {\"${rel}\", ${NAME}_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
  set(table "extern const platform::PageFile ${NAME}[] = {{\"\", nullptr, 0}};\n")
else()
  set(table "extern const platform::PageFile ${NAME}[] = {\n${entries}};\n")
endif()

set(content "// Generated at build time; do not edit.\n#include \"platform/shell.h\"\n\nnamespace {\n${arrays}}  // namespace\n\n${table}extern const std::size_t ${NAME}_count = ${index};\n")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
