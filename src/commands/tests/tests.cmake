scalvue_add_test(scalvue_commands_tests
  SOURCES
    tests/axis_commands_test.cpp
    tests/descriptions_test.cpp
    tests/device_commands_test.cpp
    tests/dispatch_test.cpp
    tests/frame_test.cpp
    tests/query_commands_test.cpp
    tests/rejection_table_test.cpp
  LIBS scalvue_commands scalvue_hardware_testing scalvue_test_support orvex_hardware_testing)
