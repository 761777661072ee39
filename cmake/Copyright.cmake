# The Debian packages' copyright file, in the machine-readable format:
# Veltrine under the Apache License 2.0 and the npm packages built into the
# page with their licences, gathered from the installed packages by a licence
# checker at every build (ui/build-tools/writeCopyright.mjs; the file is
# rewritten only when it changes). Both packages carry it.
find_program(NODE node REQUIRED)
set(VELTRINE_COPYRIGHT_FILE "${PROJECT_BINARY_DIR}/copyright")
set(copyright_page_dir "${PROJECT_SOURCE_DIR}/ui/dist")
if(VELTRINE_APP)
  set(copyright_page_dir "${VELTRINE_PAGE_DIR}")
endif()
add_custom_target(veltrine_copyright ALL
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/ui/build-tools/writeCopyright.mjs
          ${copyright_page_dir} ${VELTRINE_COPYRIGHT_FILE}
  BYPRODUCTS ${VELTRINE_COPYRIGHT_FILE}
  COMMENT "Listing the third-party code and its licences")
install(FILES ${VELTRINE_COPYRIGHT_FILE}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrine-cli COMPONENT veltrine-cli)
if(VELTRINE_APP)
  install(FILES ${VELTRINE_COPYRIGHT_FILE}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrine COMPONENT veltrine)
endif()
