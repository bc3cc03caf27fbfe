# Hardening as Debian builds its own packages: fortified libc calls, a stack protector, relocations
# read-only and bound at start (full RELRO) and position-independent executables. The flags come
# from dpkg-buildflags where it exists, so that they follow the distribution's; elsewhere from the
# same set written out. Optimisation and debug information stay the build type's.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(DPKG_BUILDFLAGS)

# Sets out_var to the list of flags that dpkg-buildflags gives for flag_name with every hardening
# feature on. The reproducibility features are left out: they rewrite the debug information's
# source paths, which the development build's debugger needs as they are.
function(quoravel_dpkg_buildflags flag_name out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
            "DEB_${flag_name}_MAINT_STRIP=-g -O2"
            ${DPKG_BUILDFLAGS} --get ${flag_name}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag_name} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

if(DPKG_BUILDFLAGS)
  quoravel_dpkg_buildflags(CPPFLAGS QUORAVEL_HARDENING_CPPFLAGS)
  quoravel_dpkg_buildflags(CXXFLAGS QUORAVEL_HARDENING_CXXFLAGS)
  quoravel_dpkg_buildflags(LDFLAGS QUORAVEL_HARDENING_LDFLAGS)
else()
  set(QUORAVEL_HARDENING_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(QUORAVEL_HARDENING_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(QUORAVEL_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
list(JOIN QUORAVEL_HARDENING_CPPFLAGS " " cppflags)
list(JOIN QUORAVEL_HARDENING_CXXFLAGS " " cxxflags)
list(JOIN QUORAVEL_HARDENING_LDFLAGS " " ldflags)
message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")

# _FORTIFY_SOURCE works only on optimised code, and warns without it.
list(TRANSFORM QUORAVEL_HARDENING_CPPFLAGS PREPEND "$<$<NOT:$<CONFIG:Debug>>:")
list(TRANSFORM QUORAVEL_HARDENING_CPPFLAGS APPEND ">")
add_compile_options(${QUORAVEL_HARDENING_CXXFLAGS} ${QUORAVEL_HARDENING_CPPFLAGS})
add_link_options(${QUORAVEL_HARDENING_LDFLAGS})
