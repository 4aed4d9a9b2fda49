/*
 * The default read_arrived waits as read() does, turning TimedOut into 0 bytes and passing other
 * errors on.
 */
#include "platform/serial/port.hpp"

namespace platform::serial {

Result<std::size_t, IoError> Port::read_arrived(std::span<std::uint8_t> into) {
    auto got = read(into);
    if (!got && got.error().kind == IoErrorKind::TimedOut) {
        return std::size_t{0};
    }
    return got;
}

}  // namespace platform::serial
