scalvue_add_test(scalvue_tasks_tests
  SOURCES
    tests/tasks_test.cpp
    tests/port_poll_test.cpp
  LIBS scalvue_tasks scalvue_hardware_testing orvex_hardware_testing scalvue_test_support)
