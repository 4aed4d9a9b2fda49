#pragma once

// The POSIX serial port: raw termios, poll() for time-outs, opened exclusively so that no other
// opener (another process, or a port scan in this one) can read the replies meant for its owner.

#include "platform/serial/opener.hpp"

namespace platform::serial {

class TermiosOpener final : public Opener {
  public:
    Result<std::unique_ptr<Port>, OpenError> open(const std::string& name,
                                                  std::uint32_t baud) const override;
};

}  // namespace platform::serial
