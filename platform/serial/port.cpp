#include "platform/serial/port.hpp"

#include <algorithm>
#include <array>

namespace platform::serial {

Result<std::size_t, IoError> Port::read_arrived(std::span<std::uint8_t> into) {
    auto got = read(into);
    if (!got && got.error().kind == IoErrorKind::TimedOut) {
        return std::size_t{0};
    }
    return got;
}

Result<void, IoError> Port::read_all(const ChunkSink& take, const Satisfied& satisfied,
                                     ReadAllLimits limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.max_duration;
    std::array<std::uint8_t, 1024> chunk{};
    std::size_t total = 0;
    bool enough = satisfied && satisfied();
    while (total < limits.max_bytes) {
        const std::span<std::uint8_t> into(chunk.data(),
                                           std::min(chunk.size(), limits.max_bytes - total));
        auto got = enough ? read_arrived(into) : read(into);
        if (!got) {
            if (got.error().kind == IoErrorKind::TimedOut) {
                return {};
            }
            return err(std::move(got).error());
        }
        if (*got == 0) {
            return {};
        }
        take(into.first(*got));
        total += *got;
        enough = enough || (satisfied && satisfied());
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return {};
}

}  // namespace platform::serial
