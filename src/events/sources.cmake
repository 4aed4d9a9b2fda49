list(APPEND SCALVUE_LIB_SOURCES
  events/payloads.cpp
  events/emit.cpp)
