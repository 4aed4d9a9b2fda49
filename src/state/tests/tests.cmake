scalvue_add_test(scalvue_state_tests
  SOURCES
    tests/axis_model_test.cpp
    tests/json_forms_test.cpp
    tests/decoders_test.cpp
    tests/state_fixture.cpp
    tests/app_state_test.cpp
    tests/setting_operations_test.cpp
  LIBS scalvue_state scalvue_events scalvue_test_support)
