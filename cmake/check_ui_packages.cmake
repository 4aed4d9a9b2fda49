# cmake -DUI=<ui folder> -P check_ui_packages.cmake
# Fails when the UI's installed packages are missing or older than its lock file, which would
# otherwise show as puzzling type or bundling errors of the UI build.
set(installed ${UI}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${UI}/package-lock.json IS_NEWER_THAN ${installed})
  message(FATAL_ERROR
    "The web UI's packages are missing or older than ${UI}/package-lock.json: run `npm ci` in "
    "${UI} (./scripts/bootstrap does), then build again.")
endif()
