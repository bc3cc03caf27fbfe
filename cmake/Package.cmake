# Install: the executable, its icons, its desktop entry and its AppStream metainfo, all named by the
# application id but the executable, whose file name names the web view's profile folder; beside
# them the manual page and the documentation that Debian asks of every package.
include(cmake/PackageText.cmake)
set(QUORAVEL_PACKAGE_NAME ${PROJECT_NAME})
quoravel_xml_paragraphs("${QUORAVEL_DESCRIPTION}" QUORAVEL_DESCRIPTION_XML)
configure_file(resources/app.desktop.in ${GENERATED_DIR}/${QUORAVEL_APP_ID}.desktop @ONLY)
configure_file(resources/app.metainfo.xml.in ${GENERATED_DIR}/${QUORAVEL_APP_ID}.metainfo.xml @ONLY)

install(TARGETS quoravel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (the package's) also drops the compilers' version notes.
find_program(OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:quoravel>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
foreach(icon IN LISTS APP_ICONS)
  get_filename_component(icon_name ${icon} NAME_WE)
  string(REGEX MATCH "[0-9]+" icon_size ${icon_name})
  if(icon_size)
    install(FILES ${icon}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${icon_size}x${icon_size}/apps
      RENAME ${QUORAVEL_APP_ID}.png)
  endif()
endforeach()
install(FILES ${GENERATED_DIR}/${QUORAVEL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GENERATED_DIR}/${QUORAVEL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and Debian's copyright and changelog, from the same identity values.
string(SUBSTRING ${QUORAVEL_RELEASE_DATE} 0 4 QUORAVEL_RELEASE_YEAR)
quoravel_rfc2822_date(${QUORAVEL_RELEASE_DATE} QUORAVEL_RELEASE_DATE_RFC2822)
set(DOC_DIR ${GENERATED_DIR}/doc)
configure_file(resources/debian/copyright.in ${DOC_DIR}/copyright @ONLY)
configure_file(resources/debian/changelog.in ${DOC_DIR}/changelog.in @ONLY)
configure_file(resources/debian/quoravel.1.in ${DOC_DIR}/quoravel.1.in @ONLY)
find_program(GZIP gzip REQUIRED)
set(COMPRESSED_DOCS)
foreach(doc changelog quoravel.1)
  # Without name and time stamp, at the highest level, as Debian's tools compress.
  add_custom_command(
    OUTPUT ${DOC_DIR}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${DOC_DIR}/${doc}.in ${DOC_DIR}/${doc}
    COMMAND ${GZIP} -9nf ${DOC_DIR}/${doc}
    DEPENDS ${DOC_DIR}/${doc}.in
    VERBATIM)
  list(APPEND COMPRESSED_DOCS ${DOC_DIR}/${doc}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${COMPRESSED_DOCS})
install(FILES ${DOC_DIR}/quoravel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DOC_DIR}/copyright ${DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack -G DEB` in the build folder. dpkg-shlibdeps finds the libraries it
# depends on; for the web view runtime a package-local shlibs entry raises the version to the oldest
# one the program accepts, so that Depends names the runtime once.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUORAVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${QUORAVEL_DEVELOPER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${QUORAVEL_SUMMARY})
quoravel_wrap_paragraphs("${QUORAVEL_DESCRIPTION}" 72 CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUORAVEL_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORAVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_QUORAVEL_SHLIBS_LOCAL "libwebkit2gtk-4.1 0 libwebkit2gtk-4.1-0 (>= 2.40.0)")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebShlibsLocal.cmake)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
