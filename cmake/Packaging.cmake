# The Debian package (cpack -G DEB, run by scripts/package.sh): everything `cmake --install`
# puts under the prefix /usr, stripped, with the dependencies dpkg-shlibdeps finds.
set(CPACK_PACKAGE_NAME norvik-tessera)
set(CPACK_PACKAGE_VENDOR "Norvik Tessera developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label template designer for RK31 thermal label printers")
set(CPACK_PACKAGE_CONTACT "Norvik Tessera developers <tessera@example.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as a distribution makes them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/norvik-tessera")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
# The synopsis is the summary; CPack indents these lines and marks the empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Norvik Tessera designs label templates for the RK31 series of serial thermal
label printers: texts in the printer's fonts, barcodes, lines, boxes and
pictures, shown as the printer prints them.

The package holds the designer (tessera), a command-line tool (tessera-cli),
a virtual printer for trying things without hardware (tessera-printer) and a
print spooler filter with its PPD for shared label printer queues.")
include(CPack)
