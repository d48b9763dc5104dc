# Installing the game and packing it for Debian. `cmake --install` lays the files out under the
# prefix; the `package` target packs the same files as a .deb that installs to /usr.

# The binary finds its assets at ../share/snackstall/assets from its own directory, so it starts
# from a menu entry or any working directory; these two destinations move together.
install(TARGETS snackstall RUNTIME DESTINATION bin)
install(DIRECTORY assets/ DESTINATION share/snackstall/assets)

# The name desktops and software centres know the game by: the menu entry, the AppStream record
# and the icon all carry it.
set(SNACK_APP_ID io.github.snackstall.snackstall)
install(FILES packaging/${SNACK_APP_ID}.desktop DESTINATION share/applications)
install(FILES packaging/${SNACK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}x${size}/${SNACK_APP_ID}.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(SNACK_PACKAGE_CONTACT "The Snack Stall developers" CACHE STRING "Maintainer field of the .deb (name <email>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snackstall)
set(CPACK_PACKAGE_VENDOR "The Snack Stall developers")
set(CPACK_PACKAGE_CONTACT "${SNACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle street-food stall game (小吃摊)")
set(CPACK_PACKAGE_DESCRIPTION "Snack Stall is a single-player idle management game: run a street-food stall
with five selling slots, buy materials at the market, research new recipes,
live through days with random events, a Thursday food festival and a weekend
prize wheel, and collect meals and achievements. All of the game's text is in
Chinese.")
# The libraries come from what the binary links (dpkg-shlibdeps). The fonts are found at run time
# through fontconfig, so nothing links them and they are named here: the Chinese face the text
# needs and the colour emoji; fontconfig itself keeps their cache, so a start does not rescan.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-wqy-microhei, fonts-noto-color-emoji")
include(CPack)
