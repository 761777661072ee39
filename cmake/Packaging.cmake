# Debian packages, one per component: `veltrine-cli` (the command-line tool
# and its manual page, no toolkit) and `veltrine` (the desktop app, which
# depends on `veltrine-cli` of the same version). `make package` writes them
# to build/packages/. Their library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL veltrine-cli)
if(VELTRINE_APP)
  list(APPEND CPACK_COMPONENTS_ALL veltrine)
endif()
set(CPACK_PACKAGE_NAME veltrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Veltrine)
set(CPACK_PACKAGE_CONTACT "Veltrine maintainers <maintainers@veltrine.app>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://veltrine.app")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)

set(CPACK_DEBIAN_VELTRINE-CLI_PACKAGE_NAME veltrine-cli)
set(CPACK_COMPONENT_VELTRINE-CLI_DESCRIPTION
  "PDF print inspector, command-line tool
veltrine-cli inspects PDF files for print: page boxes and bleed, colour
spaces, spot inks, ICC profiles and output intents, fonts, images with
their effective resolution and metadata. It prints each report as JSON and
checks files against print profiles with text, JSON or JUnit output, and
shows each page's separations: every plate, its ink coverage and the total
ink against the paper's limit.")

# Separations and the total-ink rule run Ghostscript as a separate program;
# everything else works without it, and a render says which package is
# missing. apt installs recommended packages unless told not to.
set(CPACK_DEBIAN_VELTRINE-CLI_PACKAGE_RECOMMENDS ghostscript)

set(CPACK_DEBIAN_VELTRINE_PACKAGE_NAME veltrine)
set(CPACK_DEBIAN_VELTRINE_PACKAGE_DEPENDS "veltrine-cli (= ${CPACK_PACKAGE_VERSION})")
set(CPACK_COMPONENT_VELTRINE_DESCRIPTION
  "PDF print inspector, desktop application
Veltrine checks PDF files before they go to print: open PDFs or a whole
folder and see each file's page boxes and bleed, colour spaces, spot inks,
ICC profiles, fonts, images and metadata beside a preview of its pages.")

include(CPack)
