# `cmake --install` lays the game out the Debian way (scripts/package makes the .deb from it):
#   PREFIX/lib/games/tarnholt/    tarnholt and restart (the program folder)
#   PREFIX/games/tarnholt         a link to the program, for the PATH and the desktop entry
#   PREFIX/share/games/tarnholt/  Data.fpk and the default settings (the data folder)
#   PREFIX/share/applications, icons/hicolor, metainfo, man/man6, doc/tarnholt
# The game finds its data folder from the program folder by the relative path between the two, so the tree
# works wherever it is unpacked; the player's files then go to ~/.local/share/tarnholt.

set(TH_HOMEPAGE "https://tarnholt.example.org/" CACHE STRING "The game's web page, for the AppStream metadata")
set(TH_SCREENSHOT_URL "${TH_HOMEPAGE}screenshots/" CACHE STRING "Where the README's screenshots are published")
set(TH_MAINTAINER_EMAIL "developers@tarnholt.example.org" CACHE STRING "The package maintainer's address")
# The component id names the desktop entry, the metadata and the icon files too, as the desktop and
# AppStream rules ask; it is the reverse domain name of the game's web page.
set(TH_APPSTREAM_ID "org.example.tarnholt" CACHE STRING "The AppStream component id")

set(TH_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tarnholt.metainfo.xml.in ${TH_PACKAGING_OUT}/tarnholt.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tarnholt.desktop ${TH_PACKAGING_OUT}/tarnholt.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tarnholt.6 ${TH_PACKAGING_OUT}/tarnholt.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${TH_PACKAGING_OUT}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${TH_PACKAGING_OUT}/copyright @ONLY)

# The desktop icon in the hicolor sizes, drawn by assetgen from the red car; the manual page and the
# changelog compressed as Debian keeps them (-n: no name or time stamp, so the bytes do not change).
add_custom_command(OUTPUT ${TH_PACKAGING_OUT}/icons.stamp
    COMMAND assetgen app-icon ${PROJECT_SOURCE_DIR}/assets/models RedCar ${TH_PACKAGING_OUT}/icons
    COMMAND ${CMAKE_COMMAND} -E touch ${TH_PACKAGING_OUT}/icons.stamp
    DEPENDS assetgen ${PROJECT_SOURCE_DIR}/assets/models/RedCar.txt ${PROJECT_SOURCE_DIR}/assets/models/palette.txt
    COMMENT "Making the desktop icon")
find_program(TH_GZIP gzip REQUIRED)
foreach(file tarnholt.6 changelog)
    add_custom_command(OUTPUT ${TH_PACKAGING_OUT}/${file}.gz
        COMMAND ${TH_GZIP} -9nf -k ${TH_PACKAGING_OUT}/${file}
        DEPENDS ${TH_PACKAGING_OUT}/${file}
        COMMENT "Compressing ${file}")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${TH_PACKAGING_OUT}/icons.stamp ${TH_PACKAGING_OUT}/tarnholt.6.gz
                                              ${TH_PACKAGING_OUT}/changelog.gz)

install(TARGETS tarnholt restart RUNTIME DESTINATION ${TH_INSTALL_PROGRAM_DIR})
file(RELATIVE_PATH TH_PROGRAM_FROM_GAMES /games /${TH_INSTALL_PROGRAM_DIR}/tarnholt)
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games\")
    file(CREATE_LINK ${TH_PROGRAM_FROM_GAMES} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/tarnholt\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/tarnholt -> ${TH_PROGRAM_FROM_GAMES}\")")
install(FILES ${CMAKE_BINARY_DIR}/play/Data.fpk ${TH_GAME_DIR}/Config.cfg ${TH_GAME_DIR}/GameConfig.cfg
        DESTINATION ${TH_INSTALL_DATA_DIR})
install(FILES ${TH_PACKAGING_OUT}/tarnholt.desktop DESTINATION share/applications RENAME ${TH_APPSTREAM_ID}.desktop)
install(FILES ${TH_PACKAGING_OUT}/tarnholt.metainfo.xml DESTINATION share/metainfo RENAME ${TH_APPSTREAM_ID}.metainfo.xml)
foreach(size 48 64 128 256)
    install(FILES ${TH_PACKAGING_OUT}/icons/${size}x${size}/apps/tarnholt.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TH_APPSTREAM_ID}.png)
endforeach()
install(FILES ${TH_PACKAGING_OUT}/tarnholt.6.gz DESTINATION share/man/man6)
install(FILES ${TH_PACKAGING_OUT}/copyright ${TH_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/tarnholt)
