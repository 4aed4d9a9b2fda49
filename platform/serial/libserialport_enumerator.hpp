#pragma once

#include "platform/serial/enumerator.hpp"

namespace platform::serial {

// The computer's serial ports as libserialport lists them, with USB identities.
class LibSerialPortEnumerator final : public Enumerator {
  public:
    Result<std::vector<PortInfo>, EnumerationError> list() const override;
};

}  // namespace platform::serial
