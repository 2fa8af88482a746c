# Packages made by CPack: a Debian package of the POSIX build (configured with
# TAZEL_DEBIAN_LAYOUT) and a zip of the Windows build. scripts/package makes both.
set(CPACK_PACKAGE_NAME tazel)
set(CPACK_PACKAGE_VENDOR "the tazel developers")
set(CPACK_PACKAGE_CONTACT "the tazel developers <tazel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast full-screen text editor for terminals")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION editors)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_PROVIDES editor)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long description; CPack puts the summary above it and indents its lines.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "tazel edits any number of files as rows of raw bytes: binary files, any mix
of CR, LF and CR LF line ends and gigabyte files open, edit and save back
byte for byte. About a hundred commands sit on a fixed key map: marks of
characters, lines and columns, its own and the system clipboard, undo per
command, search and replace with histories, keystroke macros, bookmarks, a
compiler run with stepping through its errors, and a shell.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
