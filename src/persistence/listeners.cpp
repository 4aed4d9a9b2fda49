/*
 * Connects the setting-change events to the persistence worker. register_persistence_listeners
 * listens to eight events and hands each JSON payload to one DeliveryQueue, which counts it in the
 * backlog and queues it; one drain coroutine at a time turns each delivery into a save request and
 * sends it down the worker's channel. A delivery that yields no request or meets a closed channel
 * is counted off at once. Axis requests read the whole axis from the app state at drain time,
 * using only the index from the payload.
 */
#include "persistence/listeners.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "events/payloads.hpp"
#include "platform/runtime/spawn.hpp"

namespace scalvue::persistence {

namespace {

// Which request a delivery becomes; the six axis events share Axis because each one saves the
// whole axis.
enum class Kind { DefaultPort, Axis, NumberAxesShown };

struct Delivery {
    Kind kind;
    std::string json;
};

// The member `key` when it is a JSON integer of zero or more.
std::optional<std::uint64_t> unsigned_member(const nlohmann::json& payload, const char* key) {
    // is_number_unsigned rejects negatives, fractions and non-numbers, so -1 or 2.5 gives nullopt.
    const auto member = payload.find(key);
    if (member == payload.end() || !member->is_number_unsigned()) {
        return std::nullopt;
    }
    return member->get<std::uint64_t>();
}

// Takes deliveries in emission order and turns each into at most one request. One drain task
// runs at a time; it ends when it finds nothing left, and the next delivery starts a new one.
class DeliveryQueue : public std::enable_shared_from_this<DeliveryQueue> {
  public:
    DeliveryQueue(asio::any_io_executor executor,
                  platform::runtime::Sender<PersistenceMessage> sender,
                  std::shared_ptr<state::SharedAppState> state, std::shared_ptr<Backlog> backlog)
        : executor_(std::move(executor)),
          sender_(std::move(sender)),
          state_(std::move(state)),
          backlog_(std::move(backlog)) {}

    // Called inside the emit: queues the text and makes sure a drain task is on its way.
    void post(Kind kind, const std::string& json) {
        // The count goes up before queuing, so a change is already outstanding for the exit wait
        // before any drain task picks it up.
        bool start = false;
        if (backlog_) {
            backlog_->add();
        }
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(Delivery{kind, json});
            // draining_ is set and cleared under the same lock, so only the post that finds no
            // drain running spawns one.
            start = !draining_;
            draining_ = true;
        }
        if (start) {
            // The task holds a shared pointer to the queue, which keeps the queue alive while a
            // drain runs.
            platform::runtime::spawn(executor_,
                                     [self = shared_from_this()] { return self->drain(); });
        }
    }

  private:
    // Handles deliveries one at a time in emission order; the lock is dropped before awaiting, so
    // post can queue more while a request is built or sent.
    asio::awaitable<void> drain() {
        while (true) {
            std::optional<Delivery> next;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) {
                    draining_ = false;
                    co_return;
                }
                next.emplace(std::move(pending_.front()));
                pending_.pop_front();
            }
            auto request = co_await to_request(*next);
            // A closed queue means the worker is gone; the request is dropped silently. A sent
            // request is counted off by the worker once written.
            if (!request || !co_await sender_.send(std::move(*request))) {
                if (backlog_) {
                    backlog_->done();
                }
            }
        }
    }

    asio::awaitable<std::optional<PersistenceMessage>> to_request(const Delivery& delivery) {
        // Parses without exceptions: malformed text or a payload that is not an object yields no
        // request.
        const auto payload = nlohmann::json::parse(delivery.json, nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) {
            co_return std::nullopt;
        }
        switch (delivery.kind) {
            case Kind::DefaultPort: {
                const auto port = payload.find("port");
                if (port == payload.end()) {
                    co_return std::nullopt;
                }
                // A port that is not a string, JSON null included, saves as no default port; a
                // missing key saves nothing.
                co_return SaveDefaultPort{
                    port->is_string() ? std::optional(port->get<std::string>()) : std::nullopt};
            }
            case Kind::Axis: {
                const auto index = unsigned_member(payload, "axis");
                if (!index) {
                    co_return std::nullopt;
                }
                auto axis = co_await fetch_axis(state_.get(), *index);
                if (!axis) {
                    co_return std::nullopt;
                }
                co_return SaveAxis{std::move(*axis), *index};
            }
            case Kind::NumberAxesShown: {
                const auto number = unsigned_member(payload, "number_axes_shown");
                if (!number) {
                    co_return std::nullopt;
                }
                // Keeps only the low eight bits, e.g. 300 becomes 44.
                co_return SaveNumberAxesShown{static_cast<std::uint8_t>(*number & 0xFF)};
            }
        }
        co_return std::nullopt;
    }

    asio::any_io_executor executor_;
    platform::runtime::Sender<PersistenceMessage> sender_;
    std::shared_ptr<state::SharedAppState> state_;
    std::shared_ptr<Backlog> backlog_;
    std::mutex mutex_;
    std::deque<Delivery> pending_;
    bool draining_ = false;
};

template <class Payload>
constexpr std::string_view event_name = platform::shell::EventName<Payload>::value;

}  // namespace

// All listeners share one queue, so deliveries from all eight events are drained in the order they
// were emitted. When no app state is held, fetch_axis warns and each axis delivery is dropped.
void register_persistence_listeners(const platform::shell::AppHandle& app,
                                    platform::runtime::Sender<PersistenceMessage> sender,
                                    std::shared_ptr<Backlog> backlog) {
    auto queue =
        std::make_shared<DeliveryQueue>(app.executor(), std::move(sender),
                                        app.try_state<state::SharedAppState>(), std::move(backlog));
    const std::pair<std::string_view, Kind> listened[] = {
        {event_name<events::DefaultPortChanged>, Kind::DefaultPort},
        {event_name<events::AxisNameChanged>, Kind::Axis},
        {event_name<events::AxisLinearConfigChanged>, Kind::Axis},
        {event_name<events::AxisAxialConfigChanged>, Kind::Axis},
        {event_name<events::AxisUnitsChanged>, Kind::Axis},
        {event_name<events::AxisPrecisionChanged>, Kind::Axis},
        {event_name<events::AxisFractionalModeChanged>, Kind::Axis},
        {event_name<events::NumberAxesShownChanged>, Kind::NumberAxesShown},
    };
    for (const auto& [event, kind] : listened) {
        // Each listener captures its own copy of kind, so the closures don't depend on the loop
        // variable.
        app.listen(std::string(event),
                   [queue, kind = kind](const std::string& json) { queue->post(kind, json); });
    }
}

// Warnings go straight to stderr; an index past the end of the axes list, e.g. 8 when there are
// eight axes, yields nothing.
asio::awaitable<std::optional<state::RealAxis>> fetch_axis(state::SharedAppState* state,
                                                           std::uint64_t index) {
    if (state == nullptr) {
        std::fputs("WARNING: Failed to fetch axes from AppState: AppState is not registered\n",
                   stderr);
        co_return std::nullopt;
    }
    // The list is held in a local here, so the chosen axis is moved out of it.
    auto axes = co_await state::read_axes(*state);
    if (index >= axes.size()) {
        std::fputs(fmt::format("WARNING: Invalid axis index: {}\n", index).c_str(), stderr);
        co_return std::nullopt;
    }
    co_return std::move(axes[index]);
}

}  // namespace scalvue::persistence
