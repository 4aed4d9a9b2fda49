list(APPEND SCALVUE_LIB_SOURCES
  state/axis_status.cpp
  state/real_axis.cpp
  state/json_forms.cpp
  state/decoders.cpp
  state/app_state.cpp
  state/setting_operations.cpp)
