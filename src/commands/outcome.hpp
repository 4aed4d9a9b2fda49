#pragma once

#include "platform/core/result.hpp"

#include <string>

namespace scalvue::commands {

// What a command body gives back: its value (nothing for the commands that only change
// something) or the error text the page's call is rejected with.
template <class T>
using Outcome = platform::Result<T, std::string>;

}  // namespace scalvue::commands
