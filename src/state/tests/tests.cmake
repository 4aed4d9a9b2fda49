scalvue_add_test(scalvue_state_tests
  SOURCES
    state/tests/axis_model_test.cpp
    state/tests/json_forms_test.cpp
    state/tests/decoders_test.cpp
    state/tests/state_fixture.cpp
    state/tests/app_state_test.cpp
    state/tests/setting_operations_test.cpp
  LIBS orvex_scalvue_lib platform_shell_testing)
