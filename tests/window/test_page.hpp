#pragma once

// A page of the window tests, served in place of the web UI: it marks that its script ran and
// offers links of each kind that the shell must handle.

#include "platform/shell/asset_table.hpp"

namespace scalvue::window_tests {

const platform::shell::AssetTable& test_page_assets();

}  // namespace scalvue::window_tests
