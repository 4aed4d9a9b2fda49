#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"
#include "platform/serial/port.hpp"

namespace platform::serial {

// Opens ports by name: 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS
// de-asserted, the time-out of kPortTimeout.
class Opener {
  public:
    virtual ~Opener() = default;
    virtual Result<std::unique_ptr<Port>, OpenError> open(const std::string& name,
                                                          std::uint32_t baud) const = 0;
};

}  // namespace platform::serial
