list(APPEND SCALVUE_LIB_SOURCES
  tasks/tasks.cpp
  tasks/port_poll.cpp)
