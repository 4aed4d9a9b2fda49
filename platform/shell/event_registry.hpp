#pragma once

// Change events: each payload type names its event at compile time, and the registry that the
// set-up mounts says which payload types this application emits. An emit looks its type up there
// first, so a payload type that was never registered is refused instead of reaching the page.
//
// A payload type declares its name and its JSON form next to its definition:
//
//   template <> struct platform::shell::EventName<AxisNameChanged> {
//       static constexpr std::string_view value = "axis-name-changed";
//   };
//   void to_json(nlohmann::ordered_json& json, const AxisNameChanged& payload);  // found by ADL

#include <array>
#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform::shell {

template <class P>
struct EventName;

namespace detail {

template <std::size_t N>
constexpr bool all_distinct(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (names[i] == names[j]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace detail

// True when no two of the payload types share an event name; meant for static_assert.
template <class... P>
inline constexpr bool event_names_distinct =
    detail::all_distinct(std::array<std::string_view, sizeof...(P)>{EventName<P>::value...});

struct EventEntry {
    std::type_index type;
    std::string_view name;
};

// The registration list of the builder, in the order given. Two types with one name do not
// compile.
template <class... P>
std::vector<EventEntry> event_table() {
    static_assert(event_names_distinct<P...>, "two event payload types share an event name");
    return {EventEntry{typeid(P), EventName<P>::value}...};
}

// Filled once by the set-up, read by every emit.
class EventRegistry {
  public:
    void enter(std::span<const EventEntry> entries);

    // The event name of a registered payload type; nullopt for any other type.
    std::optional<std::string_view> name_of(std::type_index type) const;

  private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, std::string_view> names_;
};

}  // namespace platform::shell
