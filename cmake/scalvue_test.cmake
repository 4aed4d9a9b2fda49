# scalvue_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are listed to CTest when the tests run, not at build time.

if(SCALVUE_BUILD_TESTS)
  # Optimised tests keep line tables, so backtraces and sanitizer reports still name file and line,
  # but not the full debug info, which costs a quarter of their compile time (configure with
  # SCALVUE_TEST_DEBUG_INFO=-g to step through a test in gdb). What they test keeps the build's own.
  set(SCALVUE_TEST_DEBUG_INFO "-g1" CACHE STRING "Debug info of optimised test executables")
  add_library(scalvue_test_flags INTERFACE)
  target_compile_options(scalvue_test_flags INTERFACE
    $<$<CONFIG:RelWithDebInfo>:${SCALVUE_TEST_DEBUG_INFO}>)

  # The headers every test parses: precompiled once and shared by all tests. A shared header is
  # used only by compiles with the same definitions and flags, so every test links the libraries
  # that bring them.
  set(scalvue_test_common_libs
    scalvue_flags scalvue_test_flags GTest::gtest GTest::gmock GTest::gtest_main asio
    nlohmann_json::nlohmann_json fmt::fmt)
  add_library(scalvue_test_headers STATIC ${PROJECT_SOURCE_DIR}/platform/testing/test_headers.cpp)
  set_target_properties(scalvue_test_headers PROPERTIES UNITY_BUILD ON)
  target_link_libraries(scalvue_test_headers PRIVATE ${scalvue_test_common_libs})
  target_precompile_headers(scalvue_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> <fmt/format.h>
    <asio/awaitable.hpp> <asio/co_spawn.hpp> <asio/detached.hpp> <asio/io_context.hpp>
    <asio/post.hpp> <asio/steady_timer.hpp> <asio/thread_pool.hpp> <asio/use_awaitable.hpp>
    <chrono> <filesystem> <functional> <map> <memory> <optional> <string> <string_view> <thread>
    <variant> <vector>)
endif()

function(scalvue_add_test name)
  if(NOT SCALVUE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Test sources are compiled in batches (see the root CMakeLists.txt): they share their heavy
  # headers, and what they test is built file by file as before.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  target_precompile_headers(${name} REUSE_FROM scalvue_test_headers)
  target_link_libraries(${name} PRIVATE ${scalvue_test_common_libs} ${ARG_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 TEST_PREFIX "${name}."
    PROPERTIES TIMEOUT 120)
endfunction()
