#include "platform/serial/port.hpp"

#include <algorithm>
#include <array>

namespace platform::serial {

Result<void, IoError> Port::read_until_timeout(std::vector<std::uint8_t>& out,
                                               ReadAllLimits limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.max_duration;
    std::array<std::uint8_t, 1024> chunk{};
    std::size_t total = 0;
    while (total < limits.max_bytes) {
        const std::size_t wanted = std::min(chunk.size(), limits.max_bytes - total);
        auto got = read(std::span(chunk.data(), wanted));
        if (!got) {
            if (got.error().kind == IoErrorKind::TimedOut) {
                return {};
            }
            return err(std::move(got).error());
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*got));
        total += *got;
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return {};
}

}  // namespace platform::serial
