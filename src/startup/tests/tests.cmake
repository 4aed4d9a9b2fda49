scalvue_add_test(scalvue_startup_tests
  SOURCES
    tests/data_directory_test.cpp
    tests/abort_startup_test.cpp
    tests/setup_app_test.cpp
  LIBS scalvue_startup scalvue_test_support)
