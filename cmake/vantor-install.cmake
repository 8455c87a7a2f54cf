# Vantor for door authors: the framework installed as a library of its own.
# `cmake --install` puts its public headers under include/vantor/, its
# libraries, a CMake package (find_package(Vantor) gives Vantor::vantor) and
# a pkg-config file (vantor.pc) beside the game. Everything here belongs to
# the install component libvantor-dev (the Debian package of that name).
#
# The framework's pieces (VANTOR_LIBRARY_TARGETS, VANTOR_PUBLIC_HEADERS,
# VANTOR_TEST_HEADERS) and the target Vantor::vantor are named in
# vantor-targets.cmake; every header is installed in include/vantor/, so a
# door has one include root, include/.

set(VANTOR_INSTALL_COMPONENT libvantor-dev)

# The libraries go where the system's tools look: on Debian the multiarch
# folder (lib/x86_64-linux-gnu), whatever the prefix of the build was, so
# that the Debian package made from any build has them there.
set(VANTOR_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND VANTOR_LIBDIR STREQUAL "lib" AND EXISTS /etc/debian_version)
  set(VANTOR_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(VANTOR_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/vantor)
set(VANTOR_CMAKE_DIR ${VANTOR_LIBDIR}/cmake/Vantor)

install(TARGETS vantor_door_kit ${VANTOR_LIBRARY_TARGETS} EXPORT VantorTargets
        ARCHIVE DESTINATION ${VANTOR_LIBDIR} COMPONENT ${VANTOR_INSTALL_COMPONENT}
        LIBRARY DESTINATION ${VANTOR_LIBDIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
# CMake strips programs but not archives: an install with stripping (the
# Debian package) takes the debugging sections out of them as Debian does.
set(vantor_archives "")
foreach(target ${VANTOR_LIBRARY_TARGETS})
  list(APPEND vantor_archives "\${CMAKE_INSTALL_PREFIX}/${VANTOR_LIBDIR}/$<TARGET_FILE_NAME:${target}>")
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(archive ${vantor_archives})
      execute_process(COMMAND ${CMAKE_STRIP} --strip-debug --remove-section=.comment
                              --remove-section=.note --enable-deterministic-archives
                              \$ENV{DESTDIR}\${archive} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
" COMPONENT ${VANTOR_INSTALL_COMPONENT})
install(FILES ${VANTOR_PUBLIC_HEADERS} ${VANTOR_TEST_HEADERS} ${VANTOR_UMBRELLA}
        DESTINATION ${VANTOR_INCLUDE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The CMake package: Vantor::vantor and the libraries behind it, relocatable.
include(CMakePackageConfigHelpers)
install(EXPORT VantorTargets NAMESPACE Vantor:: FILE VantorTargets.cmake
        DESTINATION ${VANTOR_CMAKE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VantorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VantorConfig.cmake INSTALL_DESTINATION ${VANTOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VantorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VantorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VantorConfigVersion.cmake
        DESTINATION ${VANTOR_CMAKE_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The pkg-config file. Its prefix is the one given at install time
# (`cmake --install --prefix`, or /usr for the Debian package), so it is
# written by the install step itself. The libraries form a tree, so they are
# named highest first, each before those it uses.
set(vantor_pc_libs "")
foreach(target ${VANTOR_LIBRARY_TARGETS})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  string(PREPEND vantor_pc_libs "-l${name} ")
endforeach()
string(STRIP "${vantor_pc_libs}" vantor_pc_libs)
set(VANTOR_PC_LIBS "${vantor_pc_libs}")
set(VANTOR_PREFIX "@VANTOR_PREFIX@")  # left for the install step to fill
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vantor.pc.in @ONLY)
install(CODE "
  set(pc_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_LIBDIR}/pkgconfig/vantor.pc\")
  message(STATUS \"Installing: \${pc_file}\")
  file(READ \"${CMAKE_CURRENT_BINARY_DIR}/vantor.pc.in\" pc_text)
  string(REPLACE \"@VANTOR_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc_text \"\${pc_text}\")
  file(WRITE \"\${pc_file}\" \"\${pc_text}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc_file}\")
" COMPONENT ${VANTOR_INSTALL_COMPONENT})

# The door author's guide and the two example doors, as documentation.
set(VANTOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VANTOR_INSTALL_COMPONENT})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/door-authors-guide.md
        DESTINATION ${VANTOR_DOC_DIR} COMPONENT ${VANTOR_INSTALL_COMPONENT})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/
        DESTINATION ${VANTOR_DOC_DIR}/examples COMPONENT ${VANTOR_INSTALL_COMPONENT})
