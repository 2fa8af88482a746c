# What `cmake --install` puts where. POSIX systems get the GNU layout: the editor in bin/, its
# manual page in share/man/man1/, the README (with the picture it shows, in docs/ beside it) and
# the licence in share/doc/tazel/. A Debian package lays the same out as Debian's policy asks
# (TAZEL_DEBIAN_LAYOUT): the manual page compressed, the licence as the copyright file, and a
# changelog. Windows gets tazel.exe with the README, its picture and the licence beside it.
option(TAZEL_DEBIAN_LAYOUT "Install as a Debian package lays its files out" OFF)

if(WIN32)
  install(TARGETS tazel RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  install(FILES docs/screenshot.png DESTINATION docs)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS tazel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(NOT TAZEL_DEBIAN_LAYOUT)
  install(FILES doc/tazel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

# gzip -9n: no name or time stamp in the header, so that the package is reproducible.
function(tazel_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -9nc ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()

set(debian ${PROJECT_BINARY_DIR}/debian)
tazel_gzip(${PROJECT_SOURCE_DIR}/doc/tazel.1 ${debian}/tazel.1.gz)
tazel_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${debian}/changelog.gz)
add_custom_target(tazel_debian_files ALL DEPENDS ${debian}/tazel.1.gz ${debian}/changelog.gz)

# Debian's copyright file in its machine-readable form, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" licence_head "${licence}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(REPLACE "${licence_head}" "" licence_terms "${licence}")
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms " ${licence_terms}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${debian}/copyright @ONLY)

install(FILES ${debian}/tazel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian}/copyright ${debian}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
