# The three device families: sources added to `orvex_hardware` and their tests.
target_sources(orvex_hardware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decimal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reply_matching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v4_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daskel_v3_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v3_parsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poll_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daskel_v3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rilvane_v3.cpp)
