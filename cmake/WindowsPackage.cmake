# The Windows zip: `cpack -G ZIP` in the Windows build folder makes
# velmarix-VERSION-win64.zip with velmarix.exe and VXSETUP.COM side by side in
# bin (VXSETUP finds the menu beside itself), and the README, the licence and
# the manual pages as they are.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
        DESTINATION .)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/man/velmarix.1 ${CMAKE_CURRENT_SOURCE_DIR}/man/m.1
              ${CMAKE_CURRENT_SOURCE_DIR}/man/vxsetup.1 ${CMAKE_CURRENT_SOURCE_DIR}/man/velmarix.dat.5
        DESTINATION man)

# The version shown by the programs' banner, unless project() names one.
if(PROJECT_VERSION)
  set(VELMARIX_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(VELMARIX_PACKAGE_VERSION 1.0.0)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velmarix)
set(CPACK_PACKAGE_VERSION ${VELMARIX_PACKAGE_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME velmarix-${VELMARIX_PACKAGE_VERSION}-win64)
# Debug information stays in the build folder, not in the zip.
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
