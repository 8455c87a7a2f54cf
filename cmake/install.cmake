# Installation and the Debian package: the two programs, the door set-up
# script, the shipped game files and a sample configuration.
install(TARGETS slambo quipvt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/slambo-setup.sh
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME slambo-setup)
install(DIRECTORY ${SLAMBO_GAME_FILES}/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/slambo)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME "slambo")
set(CPACK_PACKAGE_VENDOR "The SLAMBO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Super Slambo, a wrestling door game for BBSes, with the Vantor door framework")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "sysop@localhost")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
