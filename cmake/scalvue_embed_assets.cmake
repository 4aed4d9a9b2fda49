# scalvue_embed_assets(<target> FOLDER <dir> NAMESPACE <ns> FUNCTION <name> HEADER <include path>
#                      [DEPENDS <files or outputs...>])
# A static library holding every file of <dir>, Brotli-compressed, behind
# `const platform::shell::AssetTable& <ns>::<name>()`, declared in the generated <include path>.
# The folder is read when the library builds, so DEPENDS must name whatever fills it.
function(scalvue_embed_assets target)
  cmake_parse_arguments(ARG "" "FOLDER;NAMESPACE;FUNCTION;HEADER" "DEPENDS" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(source ${generated}/${target}.cpp)
  file(CONFIGURE OUTPUT ${generated}/include/${ARG_HEADER} CONTENT [[
#pragma once

// Generated at configure time. The embedded files of @ARG_FOLDER@.

#include "platform/shell/asset_table.hpp"

namespace @ARG_NAMESPACE@ {
const platform::shell::AssetTable& @ARG_FUNCTION@();
}
]] @ONLY)
  add_custom_command(
    OUTPUT ${source}
    COMMAND embed_assets ${ARG_FOLDER} ${ARG_NAMESPACE}::${ARG_FUNCTION} ${source}
    DEPENDS embed_assets ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_FOLDER}"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_include_directories(${target} PUBLIC ${generated}/include)
  target_link_libraries(${target} PUBLIC platform_shell PRIVATE scalvue_flags)
endfunction()
