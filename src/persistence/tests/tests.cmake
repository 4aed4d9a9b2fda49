scalvue_add_test(scalvue_persistence_tests
  SOURCES
    persistence/tests/support.cpp
    persistence/tests/open_database_test.cpp
    persistence/tests/set_aside_test.cpp
    persistence/tests/number_axes_shown_test.cpp
    persistence/tests/axis_row_test.cpp
    persistence/tests/queries_test.cpp
    persistence/tests/worker_test.cpp
    persistence/tests/listeners_test.cpp
  LIBS orvex_scalvue_lib platform_shell_testing)
