# The device families: sources added to `orvex_hardware` and their tests.
target_sources(orvex_hardware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reply_matching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v4_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daskel_v3_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v3_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poll_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daskel_v3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v3.cpp)

scalvue_add_test(orvex_hardware_devices_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/number_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/rilvane_v4_parsers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/daskel_v3_parsers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/rilvane_v3_parsers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/rilvane_v4_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/daskel_v3_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/rilvane_v3_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/robustness_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/devices/pty_devices_test.cpp
  LIBS orvex_hardware orvex_hardware_testing fmt::fmt)
