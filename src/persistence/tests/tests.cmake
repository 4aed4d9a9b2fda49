scalvue_add_test(scalvue_persistence_tests
  SOURCES
    tests/support.cpp
    tests/open_database_test.cpp
    tests/set_aside_test.cpp
    tests/number_axes_shown_test.cpp
    tests/axis_row_test.cpp
    tests/queries_test.cpp
    tests/worker_test.cpp
    tests/listeners_test.cpp
  LIBS scalvue_persistence scalvue_test_support)
