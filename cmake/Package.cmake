# The Debian package: what `cmake --install` puts under /usr. The libraries the programs link
# are found by dpkg-shlibdeps; the fonts they lay the report out with are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vetrana)
set(CPACK_PACKAGE_VENDOR "Vetrana")
set(VETRANA_PACKAGE_CONTACT "Vetrana maintainers <vetrana@localhost>"
  CACHE STRING "The Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT ${VETRANA_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Arial's metrics for the report (the icons are PNG, built in). Recommended: Qt's own
# Hungarian texts, the browser that shows the help.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
