list(APPEND SCALVUE_LIB_SOURCES
  commands/axis_commands.cpp
  commands/descriptions.cpp
  commands/descriptions_json.cpp
  commands/device_commands.cpp
  commands/dispatch.cpp
  commands/frame.cpp
  commands/handlers.cpp
  commands/parameter_sources.cpp
  commands/port_poll_commands.cpp
  commands/query_commands.cpp
  commands/result_encoding.cpp)
