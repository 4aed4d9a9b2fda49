# The web UI: built with npm into the build tree and embedded as `scalvue_assets`
# (`scalvue::embedded_assets()` in "scalvue/embedded_assets.hpp"). It rebuilds whenever a file
# of the UI project changes.
set(SCALVUE_UI_DIR ${CMAKE_SOURCE_DIR}/ui CACHE PATH "The web UI project (a Vite project)")
set(SCALVUE_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)

if(NOT EXISTS ${SCALVUE_UI_DIR}/package.json)
  message(FATAL_ERROR "The web UI project is missing: no package.json in ${SCALVUE_UI_DIR}.")
endif()
find_program(SCALVUE_NPM npm)
if(NOT SCALVUE_NPM)
  message(FATAL_ERROR
    "npm was not found, and the web UI cannot be built without it. Install Node.js and npm "
    "(./scripts/bootstrap does), then configure again.")
endif()

file(GLOB_RECURSE SCALVUE_UI_SOURCES CONFIGURE_DEPENDS
  ${SCALVUE_UI_DIR}/src/*
  ${SCALVUE_UI_DIR}/public/*)
file(GLOB SCALVUE_UI_PROJECT_FILES CONFIGURE_DEPENDS
  ${SCALVUE_UI_DIR}/*.html
  ${SCALVUE_UI_DIR}/*.json
  ${SCALVUE_UI_DIR}/*.ts
  ${SCALVUE_UI_DIR}/*.js
  ${SCALVUE_UI_DIR}/*.mjs
  ${SCALVUE_UI_DIR}/*.cjs)

set(SCALVUE_UI_STAMP ${CMAKE_BINARY_DIR}/ui-dist.stamp)
add_custom_command(
  OUTPUT ${SCALVUE_UI_STAMP} ${SCALVUE_UI_DIST}/index.html
  COMMAND ${CMAKE_COMMAND} -DUI=${SCALVUE_UI_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_ui_packages.cmake
  COMMAND ${SCALVUE_NPM} run build -- --outDir ${SCALVUE_UI_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${SCALVUE_UI_STAMP}
  WORKING_DIRECTORY ${SCALVUE_UI_DIR}
  DEPENDS ${SCALVUE_UI_SOURCES} ${SCALVUE_UI_PROJECT_FILES}
  COMMENT "Building the web UI"
  USES_TERMINAL
  VERBATIM)

scalvue_embed_assets(scalvue_assets
  FOLDER ${SCALVUE_UI_DIST}
  NAMESPACE scalvue
  FUNCTION embedded_assets
  HEADER scalvue/embedded_assets.hpp
  DEPENDS ${SCALVUE_UI_STAMP})

scalvue_add_test(scalvue_assets_tests
  SOURCES ${CMAKE_SOURCE_DIR}/platform/shell/tests/embedded_files_test.cpp
  LIBS scalvue_assets)
if(TARGET scalvue_assets_tests)
  target_compile_definitions(scalvue_assets_tests PRIVATE
    EMBEDDED_FOLDER="${SCALVUE_UI_DIST}"
    EMBEDDED_HEADER="scalvue/embedded_assets.hpp"
    EMBEDDED_TABLE=scalvue::embedded_assets)
endif()
