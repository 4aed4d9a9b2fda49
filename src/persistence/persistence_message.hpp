#pragma once

// One save request of the persistence queue.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "state/real_axis.hpp"

namespace scalvue::persistence {

inline constexpr std::size_t kPersistenceQueueCapacity = 100;

// A port name saves it as the default port; none deletes the stored one.
struct SaveDefaultPort {
    std::optional<std::string> port;
};

// The whole axis as the application state held it when the request was made, so that every
// request rewrites every stored column of the row.
struct SaveAxis {
    state::RealAxis axis;
    std::uint64_t index = 0;
};

// Clamped to 1..8 when written.
struct SaveNumberAxesShown {
    std::uint8_t number_axes_shown = 8;
};

using PersistenceMessage = std::variant<SaveDefaultPort, SaveAxis, SaveNumberAxesShown>;

}  // namespace scalvue::persistence
