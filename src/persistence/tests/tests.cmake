scalvue_add_test(scalvue_persistence_tests
  SOURCES
    persistence/tests/support.cpp
    persistence/tests/open_database_test.cpp
    persistence/tests/set_aside_test.cpp
  LIBS orvex_scalvue_lib)
