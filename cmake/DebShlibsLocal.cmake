# Run by CPack once the package's files are staged, before its Debian generator calls
# dpkg-shlibdeps there, which reads debian/shlibs.local before any library's own symbols.
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local" "${CPACK_QUORAVEL_SHLIBS_LOCAL}\n")
