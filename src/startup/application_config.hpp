#pragma once

// This application's identity and main window, as the window backend opens it.

#include "platform/shell/application_config.hpp"
#include "startup/data_directory.hpp"

namespace scalvue::startup {

inline constexpr platform::shell::AppConfig kApplicationConfig{
    .product_name = "Orvex Scalvue",
    .version = "0.2.3",
    .identifier = kAppIdentifier,
    .package_name = "orvex-scalvue",
    .main_window =
        {
            .label = "main",
            .start_page = "index.html",
            .title = "Tarvimox Scalvue",
            .inner_width = 800.0,
            .inner_height = 600.0,
        },
};

}  // namespace scalvue::startup
