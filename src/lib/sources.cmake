list(APPEND SCALVUE_LIB_SOURCES
  lib/data_directory.cpp
  lib/abort_startup.cpp
  lib/initialize_app.cpp)
