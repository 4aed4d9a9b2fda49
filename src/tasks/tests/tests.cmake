scalvue_add_test(scalvue_tasks_tests
  SOURCES
    tasks/tests/tasks_test.cpp
    tasks/tests/port_poll_test.cpp
  LIBS orvex_scalvue_lib scalvue_hardware_testing orvex_hardware_testing platform_shell_testing)
