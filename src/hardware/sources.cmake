list(APPEND SCALVUE_LIB_SOURCES
  hardware/default_settings.cpp
  hardware/axis_statuses.cpp
  hardware/connecting_ports.cpp
  hardware/hardware_task.cpp
  hardware/serial_device_backend.cpp
  hardware/hardware_state.cpp)
