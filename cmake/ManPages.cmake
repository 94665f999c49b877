# The manual pages of man/, installed gzipped as Debian keeps them (gzip -n,
# so that the same page always gives the same bytes), with m-kiosk(1) as a
# link to m(1), since m-kiosk is m under another name. Without gzip the pages
# are installed as they are.
include(GNUInstallDirs)

set(VELMARIX_MAN_PAGES man/velmarix.1 man/m.1 man/vxsetup.1 man/velmarix.dat.5
                       man/velmarix.conf.5)
find_program(VELMARIX_GZIP gzip)
set(velmarix_man_folder ${CMAKE_CURRENT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${velmarix_man_folder})
set(velmarix_man_outputs)
foreach(page ${VELMARIX_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  if(VELMARIX_GZIP)
    set(installed ${velmarix_man_folder}/${name}.gz)
    add_custom_command(OUTPUT ${installed}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${velmarix_man_folder}/${name}
      COMMAND ${VELMARIX_GZIP} -9nf ${velmarix_man_folder}/${name}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${name}"
      VERBATIM)
    list(APPEND velmarix_man_outputs ${installed})
  else()
    set(installed ${source})
  endif()
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${velmarix_man_outputs})

set(velmarix_page_suffix "")
if(VELMARIX_GZIP)
  set(velmarix_page_suffix .gz)
endif()
file(CREATE_LINK m.1${velmarix_page_suffix} ${velmarix_man_folder}/m-kiosk.1${velmarix_page_suffix}
     SYMBOLIC)
install(FILES ${velmarix_man_folder}/m-kiosk.1${velmarix_page_suffix}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
