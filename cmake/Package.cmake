# Install: the executable, its icons, its desktop entry and its AppStream metainfo, all named by the
# application id but the executable, whose file name names the web view's profile folder.
configure_file(resources/app.desktop.in ${GENERATED_DIR}/${QUORAVEL_APP_ID}.desktop @ONLY)
configure_file(resources/app.metainfo.xml.in ${GENERATED_DIR}/${QUORAVEL_APP_ID}.metainfo.xml @ONLY)

install(TARGETS quoravel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

# The Debian package: `cpack -G DEB` in the build folder. The web view runtime is a dependency of
# its own, at the oldest version the program accepts; dpkg-shlibdeps adds the other libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quoravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${QUORAVEL_DEVELOPER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${QUORAVEL_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION ${QUORAVEL_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUORAVEL_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORAVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebkit2gtk-4.1-0 (>= 2.40.0)")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
