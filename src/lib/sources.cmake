list(APPEND SCALVUE_LIB_SOURCES
  lib/data_directory.cpp
  lib/abort_startup.cpp
  lib/initialize_app.cpp
  lib/setup_app.cpp
  lib/app_icon.cpp
  lib/context_thread.cpp)
