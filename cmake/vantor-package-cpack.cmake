# Read by cpack (CPACK_PROJECT_CONFIG_FILE): each Debian package's
# description is its own, summary line first. The game's is its summary and
# description; with the common summary left at CPack's default, CPack puts
# no other summary in front of the framework's.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_SLAMBO_DESCRIPTION)
  set(CPACK_DEBIAN_SLAMBO_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
  if(CPACK_PACKAGE_DESCRIPTION)
    string(APPEND CPACK_DEBIAN_SLAMBO_DESCRIPTION "\n${CPACK_PACKAGE_DESCRIPTION}")
  endif()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
