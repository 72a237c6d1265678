# The Debian package: `cmake --build build --target package` writes
# build/skarn_<version>_amd64.deb. Programs go to a folder of their own, the
# launchers to /usr/games, the generated data to /usr/share/games/skarn.
set(SKARN_PROGRAM_DIR lib/games/skarn)
set(SKARN_SHARE_DIR share/games/skarn)
set(SKARN_LAUNCHERS skarn skarn-race skarn-demo skarn-editor skarn-server)
# Launchers with a manual page of their own; the others link to skarn.6.
set(SKARN_OWN_PAGES skarn skarn-server)
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS skarn skarn-menu skarn-gears skarn-demo skarn-editor skarn-hover-bench skarn-flame-bench skarn-server
  RUNTIME DESTINATION ${SKARN_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/skarn-launch DESTINATION ${SKARN_PROGRAM_DIR})
install(FILES ${GAME_DIR}/configVars.dat DESTINATION ${SKARN_SHARE_DIR})
install(DIRECTORY ${GAME_DIR}/data DESTINATION ${SKARN_SHARE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/skarn.desktop DESTINATION share/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/skarn-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME skarn.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/skarn)

# Compressed and linked the way Debian wants them: gzip -9n, relative links.
file(MAKE_DIRECTORY ${PACKAGING_DIR}/links)
add_custom_command(OUTPUT ${PACKAGING_DIR}/skarn.6.gz ${PACKAGING_DIR}/skarn-server.6.gz ${PACKAGING_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/skarn.6 > ${PACKAGING_DIR}/skarn.6.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/skarn-server.6 > ${PACKAGING_DIR}/skarn-server.6.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${PACKAGING_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/skarn.6 ${CMAKE_SOURCE_DIR}/packaging/skarn-server.6
    ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(packaging_docs ALL
  DEPENDS ${PACKAGING_DIR}/skarn.6.gz ${PACKAGING_DIR}/skarn-server.6.gz ${PACKAGING_DIR}/changelog.gz)
install(FILES ${PACKAGING_DIR}/skarn.6.gz ${PACKAGING_DIR}/skarn-server.6.gz DESTINATION share/man/man6)
install(FILES ${PACKAGING_DIR}/changelog.gz DESTINATION share/doc/skarn)
foreach(launcher ${SKARN_LAUNCHERS})
  file(CREATE_LINK ../lib/games/skarn/skarn-launch ${PACKAGING_DIR}/links/${launcher} SYMBOLIC)
  install(FILES ${PACKAGING_DIR}/links/${launcher} DESTINATION games)
  if(NOT launcher IN_LIST SKARN_OWN_PAGES)
    file(CREATE_LINK skarn.6.gz ${PACKAGING_DIR}/links/${launcher}.6.gz SYMBOLIC)
    install(FILES ${PACKAGING_DIR}/links/${launcher}.6.gz DESTINATION share/man/man6)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The skarn developers <skarn-developers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hover-ship racing against the clock")
set(CPACK_PACKAGE_DESCRIPTION "A 3-D hover-ship racing game: one ship, three closed circuits,
laps against the clock, records and a ghost of the best lap, races against
computer rivals or other players over the network. Includes the track
editor, a headless race server, a demo flown by the autopilot, and two test
benches.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
