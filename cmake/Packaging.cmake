# The Debian package of velmarix: `cpack -G DEB` in the build folder makes
# velmarix_VERSION-REVISION_ARCH.deb with the three programs, the manual
# pages, the copyright file and the Debian changelog, installed below /usr;
# its maintainer scripts register m-kiosk as a login shell and take it out
# again.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmarix)
# Debian keeps the changelog gzipped without a timestamp, so the same text
# always gives the same bytes.
if(VELMARIX_GZIP)
  set(velmarix_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  add_custom_command(OUTPUT ${velmarix_changelog}
    COMMAND ${VELMARIX_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.Debian
            > ${velmarix_changelog}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.Debian
    COMMENT "Compressing the Debian changelog")
  add_custom_target(debian_changelog ALL DEPENDS ${velmarix_changelog})
  install(FILES ${velmarix_changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmarix)
endif()
# lintian's overrides, each with its reason beside it.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME velmarix)

# The version shown by the programs' banner, unless project() names one.
if(PROJECT_VERSION)
  set(VELMARIX_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(VELMARIX_PACKAGE_VERSION 1.0.0)
endif()
set(VELMARIX_PACKAGE_MAINTAINER "velmarix maintainers <maintainers@velmarix.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmarix)
set(CPACK_PACKAGE_VERSION ${VELMARIX_PACKAGE_VERSION})
# The Debian revision: the first packaging of this upstream version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build folder, not in the package.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text-mode program menu for terminals")
# The summary is the first line of the control file's Description; these
# lines follow it, each indented by cpack.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "velmarix keeps up to 16 menus of up to 16 programs each and starts them
from a full-screen menu with a ticking clock, passwords for its
configuration and for chosen programs, and a screen saver. It suits shared
machines, kiosks (m-kiosk as a login shell), labs and retro set-ups, and it
reads and writes its data file, velmarix.dat, byte for byte in the classic
binary format.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMARIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link come from dpkg-shlibdeps where it is
# installed (dpkg-dev); elsewhere they are named here.
find_program(VELMARIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMARIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded when first needed, so dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcrypt1 (>= 1:4.4.10)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libcrypt1, libgcc-s1, libstdc++6, libtinfo6 (>= 6)")
endif()
include(CPack)
