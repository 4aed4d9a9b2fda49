# Turns the migration files into one C++ source at build time, so the program carries the exact
# bytes whose checksums a database records. A file named NNNN_some_words.sql becomes version NNNN
# with the description "some words".
#
# Inputs: SOURCE_DIR, FILES (comma-separated names, in version order), OUTPUT.

string(REPLACE "," ";" files "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([0-9]+)_([A-Za-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "migration file name not of the form NNNN_words.sql: ${file}")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  string(REPLACE "_" " " description "${CMAKE_MATCH_2}")

  file(READ "${SOURCE_DIR}/${file}" bytes HEX)
  string(LENGTH "${bytes}" hex_length)
  if(hex_length EQUAL 0)
    message(FATAL_ERROR "migration file is empty: ${file}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")

  string(APPEND arrays "constexpr unsigned char sql_${index}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND entries
    "        {${version}, \"${description}\", text(sql_${index}, sizeof sql_${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated from migrations/*.sql by embed_migrations.cmake. Do not edit.
#include \"migrations/migrations.hpp\"

#include <string>
#include <vector>

namespace scalvue::migrations {
namespace {

${arrays}std::string text(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

std::span<const platform::sql::Migration> all() {
    static const std::vector<platform::sql::Migration> set{
${entries}    };
    return set;
}

}  // namespace scalvue::migrations
")

# Rewrite only on change, so an unchanged set does not rebuild its dependants.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
