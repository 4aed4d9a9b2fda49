scalvue_add_test(scalvue_commands_tests
  SOURCES
    commands/tests/axis_commands_test.cpp
    commands/tests/descriptions_test.cpp
    commands/tests/device_commands_test.cpp
    commands/tests/dispatch_test.cpp
    commands/tests/frame_test.cpp
    commands/tests/query_commands_test.cpp
    commands/tests/rejection_table_test.cpp
  LIBS orvex_scalvue_lib scalvue_hardware_testing platform_shell_testing orvex_hardware_testing)
