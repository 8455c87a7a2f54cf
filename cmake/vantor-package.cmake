# The Debian packages as CPack components: `slambo` (the game, and every
# install rule that names no component) and `libvantor-dev` (the framework
# for door authors, see vantor-install.cmake). Included before install.cmake,
# whose include(CPack) reads these settings.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME slambo)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL slambo ${VANTOR_INSTALL_COMPONENT})
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_SLAMBO_PACKAGE_NAME slambo)
# Each package's description starts with its own summary line (set at
# cpack time, once the game's summary is known).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/vantor-package-cpack.cmake)

# libvantor-dev: static libraries built by this compiler, so its C++
# library's headers are needed to use them.
set(vantor_stdcxx_dev "libstdc++-dev")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(vantor_stdcxx_dev "libstdc++-${gcc_major}-dev | libstdc++-dev")
endif()
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_NAME libvantor-dev)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVANTOR-DEV_PACKAGE_DEPENDS "${vantor_stdcxx_dev}")
set(CPACK_DEBIAN_LIBVANTOR-DEV_DESCRIPTION
"Vantor door framework for BBS door games (development files)
Vantor is the C++20 framework under the Super Slambo door: it reads and
writes back nine kinds of BBS drop file (DOOR.SYS, DOOR32.SYS, PCBOARD.SYS,
DORINFOx.DEF and more), talks ANSI colour to the caller over a serial line,
a pty or a socket, mirrors the door on the sysop's terminal with a status
line, hot keys and chat, keeps the caller's time limit, notices a dropped
carrier and keeps a top-ten bulletin. Files shared by nodes are written
under locks.

This package holds the static libraries, the headers, a CMake package
(find_package(Vantor)), a pkg-config file (vantor), the door author's
guide and two example doors.")

# The package's own copyright (machine-readable, from LICENSE) and changelog.
set(vantor_package_docs ${CMAKE_CURRENT_BINARY_DIR}/libvantor-dev-docs)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" license_body "${license_text}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" license_holder "${license_text}")
set(license_holder "${CMAKE_MATCH_1}")
string(STRIP "${license_body}" license_body)
string(REGEX REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REGEX REPLACE "\n" "\n " license_body "${license_body}")
file(CONFIGURE OUTPUT ${vantor_package_docs}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vantor

Files: *
Copyright: ${license_holder}
License: Expat
 ${license_body}
")
execute_process(
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/libvantor-dev/changelog
  OUTPUT_FILE ${vantor_package_docs}/changelog.gz
  RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the libvantor-dev changelog")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/libvantor-dev/changelog ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
install(FILES ${vantor_package_docs}/copyright ${vantor_package_docs}/changelog.gz
        DESTINATION ${VANTOR_DOC_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
