#pragma once

// Internal: hands a record to the installed logger, if any.

#include "platform/log/log.hpp"

namespace platform::log {

void dispatch(Level level, const Span::Node* context, std::string_view message,
              const std::vector<Field>& fields);

}  // namespace platform::log
