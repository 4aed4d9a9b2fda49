scalvue_add_test(scalvue_events_tests
  SOURCES
    tests/payloads_test.cpp
    tests/emit_test.cpp
  LIBS scalvue_events scalvue_test_support)
