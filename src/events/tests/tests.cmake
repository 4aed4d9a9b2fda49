scalvue_add_test(scalvue_events_tests
  SOURCES
    events/tests/payloads_test.cpp
    events/tests/emit_test.cpp
  LIBS orvex_scalvue_lib platform_shell_testing)
