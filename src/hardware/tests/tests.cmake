if(SCALVUE_BUILD_TESTS)
  # Fakes and helpers that the hardware and task tests share.
  add_library(scalvue_hardware_testing STATIC
    tests/support/fake_device_backend.cpp
    tests/support/log_capture.cpp)
  target_link_libraries(scalvue_hardware_testing
    PUBLIC scalvue_hardware scalvue_events scalvue_test_support GTest::gtest
    PRIVATE scalvue_flags)
endif()

scalvue_add_test(scalvue_hardware_tests
  SOURCES
    tests/hardware_task_test.cpp
    tests/hardware_state_test.cpp
    tests/connecting_ports_test.cpp
  LIBS scalvue_hardware scalvue_hardware_testing orvex_hardware_testing scalvue_test_support)

# Scripted devices on pseudo-terminals; the device scripts are the device library's own.
scalvue_add_test(scalvue_hardware_pty_tests
  SOURCES tests/pty_hardware_test.cpp
  LIBS scalvue_hardware scalvue_hardware_testing orvex_hardware_testing scalvue_test_support
       fmt::fmt)
