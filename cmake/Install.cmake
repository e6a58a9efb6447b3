# What `cmake --install` puts under the prefix:
#   bin/velmora, bin/velmora-cli
#   share/applications/net.velmora.Velmora.desktop   the menu entry
#   share/icons/hicolor/{scalable,NxN}/apps/          the icon, SVG and PNGs
#   share/metainfo/net.velmora.Velmora.metainfo.xml  AppStream metadata
#   share/man/man1/velmora-cli.1                      velmora-cli's manual page
#   share/bash-completion/completions/velmora-cli     completions for bash,
#   share/zsh/site-functions/_velmora-cli             zsh
#   share/fish/vendor_completions.d/velmora-cli.fish  and fish
#
# The PNG icons are rendered from the SVG and kept in data/icons, e.g.
#   rsvg-convert -w 48 -h 48 net.velmora.Velmora.svg -o net.velmora.Velmora-48.png
# An installed program keeps its settings in the desktop's config folder: its
# folder holds share/applications/ at ../ (see src/catalogue/ConfigLocation.h).
include(GNUInstallDirs)

set(VELMORA_APP_ID net.velmora.Velmora)
set(VELMORA_DATA ${PROJECT_SOURCE_DIR}/data)
set(VELMORA_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS velmora velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The menu entry starts the program by its full installed path, so it works
# before the prefix's bin/ is on the session's PATH (~/.local/bin often is not
# until the next login).
install(CODE "
  set(VELMORA_DESKTOP_SOURCE \"${VELMORA_DATA}/${VELMORA_APP_ID}.desktop\")
  set(VELMORA_DESKTOP_STAGED \"${CMAKE_CURRENT_BINARY_DIR}/${VELMORA_APP_ID}.desktop\")
  set(VELMORA_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/WriteDesktopEntry.cmake\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"\${VELMORA_DESKTOP_STAGED}\")
")

install(FILES ${VELMORA_DATA}/icons/${VELMORA_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  install(FILES ${VELMORA_DATA}/icons/${VELMORA_APP_ID}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VELMORA_APP_ID}.png)
endforeach()

install(FILES ${VELMORA_DATA}/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# velmora-cli's manual page and its shell completions (data/man, data/completions).
# The page names the release it describes.
configure_file(${VELMORA_DATA}/man/velmora-cli.1.in ${CMAKE_CURRENT_BINARY_DIR}/velmora-cli.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velmora-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VELMORA_DATA}/completions/velmora-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME velmora-cli)
install(FILES ${VELMORA_DATA}/completions/_velmora-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${VELMORA_DATA}/completions/velmora-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
