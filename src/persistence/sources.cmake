list(APPEND SCALVUE_LIB_SOURCES
  persistence/axis_row.cpp
  persistence/backlog.cpp
  persistence/listeners.cpp
  persistence/number_axes_shown.cpp
  persistence/open_database.cpp
  persistence/queries.cpp
  persistence/schema.cpp
  persistence/set_aside.cpp
  persistence/settings.cpp
  persistence/worker.cpp)
