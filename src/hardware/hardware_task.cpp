/*
 * Runs the one loop that owns the connected device: hardware_task takes one queued message at a
 * time and, only when none waits, lets HardwareTask poll the device once. HardwareTask turns a
 * Connect into a claimed open through the backend, with a pause first when a device is already
 * open. A Disconnect empties the device slot, and any other message writes the family's default
 * settings. Every outcome is reported to the shared application state, whose calls emit the change
 * events. The claim on ConnectingPorts keeps scans off a port from the start of a connect until
 * its open has returned.
 */
#include "hardware/hardware_task.hpp"

#include "hardware/axis_statuses.hpp"
#include "hardware/default_settings.hpp"
#include "platform/log/log.hpp"
#include "platform/runtime/sleep.hpp"
#include "state/app_state.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace scalvue::hardware {

namespace {

namespace log = platform::log;
using orvex_hardware::DeviceFamily;
using orvex_hardware::DevicePort;

struct ConnectionTexts {
    std::string_view success;
    std::string_view failure;
};

// Gives the log texts for one family's open. RilvaneV4, and any value the switch does not name,
// reaches the V4 texts after the switch, so every path returns.
ConnectionTexts connection_texts(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::DaskelV3:
            return {"Daskel V3 connection successful", "Daskel v3 connection failed: "};
        case DeviceFamily::RilvaneV3:
            return {"Rilvane V3 connection successful", "Rilvane V3 connection failed: "};
        case DeviceFamily::RilvaneV4:
            break;
    }
    return {"Rilvane V4 connection successful", "Rilvane V4 connection failed: "};
}

// Joins several lambdas into one visitor, and std::visit picks the overload that matches the held
// alternative; connect_device uses it for the reported status.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// clang before 17 deduces no aggregate's arguments by itself (the fuzz build uses clang 14).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The task's own state: the application state it reports to, the backend it opens devices
// with, and the device slot, which nothing else ever touches.
class HardwareTask {
  public:
    HardwareTask(std::shared_ptr<state::SharedAppState> state,
                 std::shared_ptr<const DeviceBackend> backend,
                 std::shared_ptr<ConnectingPorts> connecting)
        : state_(std::move(state)),
          backend_(std::move(backend)),
          connecting_(std::move(connecting)) {}

    // Connect and Disconnect are logged and then carried out. Any other message, such as
    // Autoconfigure, writes the default settings of the open device's family; with no device it is
    // dropped without a log line.
    asio::awaitable<void> handle(HardwareMessage message) {
        if (auto* connect = std::get_if<hardware_message::Connect>(&message)) {
            log::info("Received connect message: " + orvex_hardware::debug_form(connect->port));
            co_await connect_device(std::move(connect->port));
        } else if (std::holds_alternative<hardware_message::Disconnect>(message)) {
            log::info("Received disconnect message");
            co_await disconnect_device();
        } else if (device_) {
            device_->write_settings(default_settings(device_->family()));
        }
    }

    // Polls the device once, or pauses when there is none. An I/O error first drops the device and
    // then reports the error, so the disconnection's events come before the warning. Any other
    // error is only reported, and the device stays open.
    asio::awaitable<void> poll_step() {
        if (!device_) {
            // Holds the thread on purpose: the task has a thread of its own.
            std::this_thread::sleep_for(kIdlePause);
            co_return;
        }
        auto polled = device_->poll();
        if (!polled) {
            if (orvex_hardware::is_io_error(polled.error())) {
                co_await disconnect_device();
            }
            state::handle_device_error(polled.error());
            co_return;
        }
        // The poll succeeded but the device had nothing to say.
        if (!*polled) {
            co_return;
        }
        // With no application state the polled message is read and thrown away.
        if (auto state = app_state()) {
            co_await std::visit([&](const auto& message) { return act_on(*state, message); },
                                **polled);
        }
    }

  private:
    state::SharedAppState* app_state() const { return state_.get(); }

    asio::awaitable<void> connect_device(DevicePort port) {
        // From here until the open has ended no scan opens this port: one that took it during
        // the pause below would hold it exactly when the open needs it.
        std::optional<ConnectingPorts::Claim> claim = connecting_->claim(port.com_port);
        log::info("Performing device connection to " + orvex_hardware::debug_form(port));
        if (device_) {
            // The old port is closed here, before the pause, so a new exclusive open of the same
            // port cannot collide with it.
            co_await disconnect_device();
            co_await platform::runtime::sleep_for(kReconnectPause);
        }
        // The texts are chosen before the open, so the success and failure lines are taken from
        // the port that was asked for.
        const ConnectionTexts texts = connection_texts(port.family);
        // The open runs on the task's own thread and blocks the loop until it returns; no message
        // is handled meanwhile.
        auto opened = backend_->open(port);
        // Released as soon as the open has returned, whether it worked or not, so a scan after a
        // failed open sees the port again.
        claim.reset();
        if (!opened) {
            log::info(std::string(texts.failure) + orvex_hardware::debug_form(opened.error()));
            if (auto state = app_state()) {
                co_await state::handle_device_connection_error(*state, opened.error());
            }
            co_return;
        }
        log::info(texts.success);
        // Read before the device moves into the slot, which from then on is the only owner.
        const ReportedStatus status = (*opened)->reported_status();
        device_ = std::move(*opened);
        auto state = app_state();
        // With no application state the device stays open and is polled, but nothing is reported.
        if (!state) {
            co_return;
        }
        co_await state::set_connected_device(*state, std::move(port));
        // Named, not a temporary in the co_await (see hardware_state.cpp).
        const auto first_statuses = Overloaded{
            [&](const reported_status::RilvaneV3&) { return set_all_axes_connected(*state); },
            [&](const reported_status::RilvaneV4& v4) {
                // A V4 that reported masks has them applied. One that reported none is treated
                // like a V3, with every axis connected.
                return v4.masks ? apply_rilvane_v4_status(*state, *v4.masks)
                                : set_all_axes_connected(*state);
            },
            [&](const reported_status::DaskelV3& daskel) {
                return apply_daskel_v3_status(*state, daskel.status);
            },
        };
        co_await std::visit(first_statuses, status);
    }

    // Empties the slot even when it is already empty and still clears the connection in the state,
    // so a Disconnect with no device still yields the cleared port and axis events.
    asio::awaitable<void> disconnect_device() {
        log::info("Performing device disconnection");
        device_.reset();
        if (auto state = app_state()) {
            co_await state::unset_connected_device(*state);
        }
    }

    // For this family only Position and Unrecognized reach the state; any other kind is ignored.
    static asio::awaitable<void> act_on(state::SharedAppState& state,
                                        const rilvane_v3::RilvaneV3Message& message) {
        if (const auto* position = std::get_if<rilvane_v3::message::Position>(&message)) {
            co_await state::update_axis_position(state, position->axis_index, position->metres);
        } else if (const auto* line = std::get_if<rilvane_v3::message::Unrecognized>(&message)) {
            state::handle_unrecognized_message(line->text);
        }
    }

    // Kinds without a branch, such as an echo-mode reply, change nothing.
    static asio::awaitable<void> act_on(state::SharedAppState& state,
                                        const rilvane_v4::RilvaneV4Message& message) {
        if (const auto* position = std::get_if<rilvane_v4::message::Position>(&message)) {
            co_await state::update_axis_position(state, position->axis_index, position->metres);
        } else if (const auto* report = std::get_if<rilvane_v4::message::StatusReport>(&message)) {
            co_await apply_rilvane_v4_status(state, report->masks);
        } else if (const auto* line = std::get_if<rilvane_v4::message::Unrecognized>(&message)) {
            state::handle_unrecognized_message(line->text);
        }
    }

    // Position, StatusReport and Unrecognized are the only Daskel kinds acted on; the rest are
    // ignored.
    static asio::awaitable<void> act_on(state::SharedAppState& state,
                                        const daskel_v3::DaskelV3Message& message) {
        if (const auto* position = std::get_if<daskel_v3::message::Position>(&message)) {
            co_await state::update_axis_position(state, position->axis_index, position->metres);
        } else if (const auto* report = std::get_if<daskel_v3::message::StatusReport>(&message)) {
            co_await apply_daskel_v3_status(state, report->status);
        } else if (const auto* line = std::get_if<daskel_v3::message::Unrecognized>(&message)) {
            state::handle_unrecognized_message(line->text);
        }
    }

    std::shared_ptr<state::SharedAppState> state_;
    std::shared_ptr<const DeviceBackend> backend_;
    std::shared_ptr<ConnectingPorts> connecting_;
    // Null while no device is open; poll_step then pauses instead of polling, and Autoconfigure
    // writes nothing.
    std::unique_ptr<Device> device_;
};

}  // namespace

// The task object lives in this coroutine's frame, so returning from it destroys the device with
// it.
asio::awaitable<void> hardware_task(std::shared_ptr<state::SharedAppState> state,
                                    std::shared_ptr<const DeviceBackend> backend,
                                    std::shared_ptr<ConnectingPorts> connecting,
                                    platform::runtime::Receiver<HardwareMessage> messages) {
    log::info("Hardware background thread started");
    HardwareTask task(std::move(state), std::move(backend), std::move(connecting));
    // Each pass handles at most one message or one poll, so every queued message goes before the
    // next poll. Two queued Connects are both handled before the device is polled once.
    for (;;) {
        // Never waits. It yields a message, Closed once the queue is closed and empty, or neither
        // while the queue is merely empty.
        auto next = messages.try_receive();
        if (auto* message = std::get_if<HardwareMessage>(&next)) {
            co_await task.handle(std::move(*message));
        } else if (std::holds_alternative<platform::runtime::Closed>(next)) {
            log::info("Hardware background thread shutting down");
            // Returning destroys the task and its device, so the device is closed without any
            // state update.
            co_return;
        } else {
            co_await task.poll_step();
        }
    }
}

}  // namespace scalvue::hardware
