scalvue_add_test(scalvue_lib_tests
  SOURCES
    lib/tests/data_directory_test.cpp
    lib/tests/abort_startup_test.cpp
    lib/tests/setup_app_test.cpp
  LIBS orvex_scalvue_lib platform_shell_testing)
