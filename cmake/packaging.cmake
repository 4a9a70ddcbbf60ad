# What `cmake --install` puts where, and the release packages CPack makes of it (scripts/package.sh):
#
#   Linux:   tessivane-VERSION-linux-x86_64.tar.gz and tessivane_VERSION_amd64.deb: the program in
#            bin, the module in lib/tessivane (where the program finds it when none is beside it),
#            the bash completion, the JSON schema in share/tessivane and the man page made from the
#            program's help;
#   Windows: tessivane-VERSION-windows-x64.zip: Tessivane.p and tessivane.exe side by side, the
#            JSON schema, the licence and a README for Windows users, in English and Japanese,
#            both text files with CRLF for Notepad.
#
# Every package holds the licence, with the notices of what the program embeds (three.js).
#
# Both are stripped; the version is the project's.

# Installing and packing take what the build made and build nothing themselves: the packages test
# packs the build it runs in, whose programs other tests are running at the same time.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(TESSIVANE_SCHEMA ${PROJECT_SOURCE_DIR}/cli/tessivane.schema.json)
if(WIN32)
  install(TARGETS tessivane RUNTIME DESTINATION .)
  install(TARGETS Tessivane RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${TESSIVANE_SCHEMA} DESTINATION .)
  foreach(text packaging/README-Windows.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" text ${text})
    list(GET text 0 source)
    list(GET text 1 installed)
    configure_file(${PROJECT_SOURCE_DIR}/${source} ${PROJECT_BINARY_DIR}/packaging/${installed} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${installed} DESTINATION .)
  endforeach()
else()
  install(TARGETS tessivane RUNTIME DESTINATION bin)
  install(TARGETS Tessivane LIBRARY DESTINATION lib/tessivane)
  install(FILES cli/completion/tessivane.bash DESTINATION share/bash-completion/completions RENAME tessivane)
  install(FILES ${TESSIVANE_SCHEMA} DESTINATION share/tessivane)
  install(FILES LICENSE DESTINATION share/doc/tessivane)

  # the man page is the program's help, as help2man (scripts/setup.sh installs it) lays it out
  find_program(TESSIVANE_HELP2MAN help2man)
  find_program(TESSIVANE_GZIP gzip)
  if(TESSIVANE_HELP2MAN AND TESSIVANE_GZIP)
    set(TESSIVANE_MAN_PAGE ${PROJECT_BINARY_DIR}/man/tessivane.1)
    add_custom_command(OUTPUT ${TESSIVANE_MAN_PAGE}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${TESSIVANE_HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
        "--name=runs the mesh commands of a 3D modeller plug-in on LWO2 object files" --output=${TESSIVANE_MAN_PAGE}
        $<TARGET_FILE:tessivane>
      COMMAND ${TESSIVANE_GZIP} -9nf ${TESSIVANE_MAN_PAGE}
      DEPENDS tessivane
      COMMENT "Making the man page from the program's help"
      VERBATIM)
    add_custom_target(man_page ALL DEPENDS ${TESSIVANE_MAN_PAGE}.gz)
    install(FILES ${TESSIVANE_MAN_PAGE}.gz DESTINATION share/man/man1)
  else()
    message(WARNING "help2man or gzip is missing (scripts/setup.sh installs them): no man page is made")
  endif()
endif()

set(CPACK_PACKAGE_NAME tessivane)
set(CPACK_PACKAGE_VENDOR "the Tessivane authors")
set(CPACK_PACKAGE_CONTACT "the Tessivane authors <tessivane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Mesh clean-up and rigging commands for a 3D modeller, and a program that runs them on LWO2 files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tessivane-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME tessivane-${PROJECT_VERSION}-linux-x86_64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
