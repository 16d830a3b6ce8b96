# What `cmake --install` lays out under its prefix, and the Debian package `make package`
# builds from it (CPack):
#   bin/              haulroute, haulroute-headless, haulroute-adserver
#   share/haulroute/  the assets (the programs find them at ../share/haulroute)
#   share/applications, share/icons/hicolor, share/metainfo   the desktop entry, icons, AppStream
#   share/man/man6, man8   the manual pages
#   lib/systemd/system     the ad server's service
include(GNUInstallDirs)

set(HR_PACKAGE_MAINTAINER "Tovrin Studio <games@tovrinstudio.com>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
# The AppStream screenshots are the README's (docs/screens/); installed with the metainfo, so
# they are named where they are installed unless a published copy's address is given.
set(HR_SCREENSHOTS_BASE "" CACHE STRING
    "Address of the folder that holds the published docs/screens pictures (default: installed)")
string(JSON HR_APP_ID GET "${hr_settings_json}" app identifier)

set(hr_dist "${CMAKE_CURRENT_LIST_DIR}")
set(hr_dist_out "${CMAKE_BINARY_DIR}/dist")
file(MAKE_DIRECTORY "${hr_dist_out}")

# Installs `source` as `destination`/`name` with `match` replaced by `replace`, where "<prefix>"
# is the prefix of the install being made (dist/InstallForPrefix.cmake).
function(hr_install_for_prefix source destination name match replace)
  install(CODE "set(HR_SOURCE \"${source}\")
                set(HR_DESTINATION \"${destination}\")
                set(HR_NAME \"${name}\")
                set(HR_MATCH \"${match}\")
                set(HR_REPLACE \"${replace}\")")
  install(SCRIPT "${hr_dist}/InstallForPrefix.cmake")
endfunction()

install(TARGETS haulroute haulroute-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET haulroute-adserver)
  install(TARGETS haulroute-adserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The unit file may name another folder for the program (a fleet's /usr/local/bin).
  hr_install_for_prefix("${CMAKE_SOURCE_DIR}/tools/adserver/deploy/haulroute-adserver.service"
                        lib/systemd/system haulroute-adserver.service
                        "ExecStart=[^ \n]*haulroute-adserver"
                        "ExecStart=<prefix>/${CMAKE_INSTALL_BINDIR}/haulroute-adserver")
endif()
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION ${CMAKE_INSTALL_DATADIR}/haulroute)

install(FILES "${hr_dist}/haulroute.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${hr_dist}/haulroute.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${hr_dist}/haulroute.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
if(HR_SCREENSHOTS_BASE STREQUAL "")
  set(HR_SCREENSHOTS_BASE "@HR_INSTALLED_SCREENSHOTS@")
endif()
configure_file("${hr_dist}/haulroute.metainfo.xml.in" "${hr_dist_out}/${HR_APP_ID}.metainfo.xml"
               @ONLY)
hr_install_for_prefix("${hr_dist_out}/${HR_APP_ID}.metainfo.xml" ${CMAKE_INSTALL_DATADIR}/metainfo
                      ${HR_APP_ID}.metainfo.xml "@HR_INSTALLED_SCREENSHOTS@"
                      "file://<prefix>/${CMAKE_INSTALL_DATADIR}/haulroute/screenshots")
install(FILES "${CMAKE_SOURCE_DIR}/docs/screens/level.png"
              "${CMAKE_SOURCE_DIR}/docs/screens/level-towing.png"
              "${CMAKE_SOURCE_DIR}/docs/screens/mainmenu.png"
              "${CMAKE_SOURCE_DIR}/docs/screens/garage.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/haulroute/screenshots)

# Manual pages and the changelog go compressed, as Debian keeps them (gzip -n: no name or time
# stamp inside, so the same sources make the same package).
find_program(HR_GZIP gzip REQUIRED)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP HR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  string(TIMESTAMP HR_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
endif()
function(hr_gzipped source name)
  configure_file("${source}" "${hr_dist_out}/${name}" @ONLY)
  execute_process(COMMAND ${HR_GZIP} -9nf "${hr_dist_out}/${name}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()
hr_gzipped("${hr_dist}/man/haulroute.6" haulroute.6)
file(WRITE "${hr_dist_out}/haulroute-headless.6" ".so man6/haulroute.6\n")
execute_process(COMMAND ${HR_GZIP} -9nf "${hr_dist_out}/haulroute-headless.6"
                COMMAND_ERROR_IS_FATAL ANY)
hr_gzipped("${hr_dist}/man/haulroute-adserver.8" haulroute-adserver.8)
hr_gzipped("${hr_dist}/changelog.in" changelog)
install(FILES "${hr_dist_out}/haulroute.6.gz" "${hr_dist_out}/haulroute-headless.6.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${hr_dist_out}/haulroute-adserver.8.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES "${hr_dist}/copyright" "${hr_dist_out}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/haulroute)

# `cmake --install` installs what is built; the Makefile builds the installed programs first,
# so installing never builds the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME haulroute)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${HR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's section "games" is for packages whose programs live in /usr/games; these live in
# /usr/bin, beside the server and the headless program.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the window's font, and the fallback fontconfig finds for
# Chinese, Japanese and Korean text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "truck-driving game: cargo transport and trailer parking")
# The synopsis line is the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Haul Route is a single-player truck-driving game. In Cargo Transport you
drive a loaded truck through its gates to the finish in time; in Trailer
Parking you couple a trailer and back it into its bay. Drive with the
keyboard, a game controller or on-screen controls.
.
The package also holds haulroute-headless, the game without its window,
driven by automation scripts for tests, and haulroute-adserver, the
ad-configuration server, with its systemd unit.")
include(CPack)
