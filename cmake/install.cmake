# What `cmake --install` puts under the prefix besides bin/brisquel (which is
# copied as built, with its resource archive; it is not stripped): the desktop
# entry, the icon in the hicolor theme, the man page, the user guide with its
# pictures (opened by Help's "Manual") and the starter databases
# (cmake/starters.cmake).
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/brisquel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(px 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/brisquel-${px}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps RENAME brisquel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/brisquel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/docs/brisquel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisquel)
file(GLOB BRISQUEL_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*.png)
install(FILES ${BRISQUEL_GUIDE_PICTURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisquel/guide)
