#include "hardware/hardware_state.hpp"

#include "hardware/hardware_task.hpp"
#include "hardware/serial_device_backend.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace scalvue::hardware {

namespace {

namespace log = platform::log;
using orvex_hardware::DevicePort;

log::Span open_span(const log::Span* parent, std::string name, std::vector<log::Field> fields) {
    return parent != nullptr ? parent->child(std::move(name), std::move(fields))
                             : log::Span(std::move(name), std::move(fields));
}

// g++ 12 mishandles a brace-initialised temporary passed to a coroutine inside a co_await
// expression: it copies the argument bytewise and then destroys it twice. So every such argument
// in this tree is a named local first; the other places point here.

// A claim on a port for as long as a Connect to it waits in the queue: a scan that started
// between the request and the task taking it would otherwise open the port just before the
// task does, and the connection would fail as "in use". The claim keeps its ConnectingPorts alive.
std::shared_ptr<const void> hold_while_queued(const std::shared_ptr<ConnectingPorts>& ports,
                                              std::string port_name) {
    struct Held {
        std::shared_ptr<ConnectingPorts> ports;
        ConnectingPorts::Claim claim;
    };
    return std::make_shared<const Held>(Held{ports, ports->claim(std::move(port_name))});
}

// Sends under a read guard, which is held until the send has finished: a scan that asks for the
// write lock meanwhile waits for the queue to take the message.
asio::awaitable<SendResult> send(SharedHardwareState& hardware, HardwareMessage message) {
    const auto guard = co_await hardware.read();
    if (auto* connect = std::get_if<hardware_message::Connect>(&message)) {
        connect->hold_port = hold_while_queued(guard->connecting_ports, connect->port.com_port);
    }
    auto sender = guard->message_sender;
    co_return co_await sender.send(std::move(message));
}

}  // namespace

HardwareThread::~HardwareThread() {
    const bool on_own_thread = thread_->running_in_this_thread();
    auto wait_and_stop = [task = std::move(task_), thread = std::move(thread_)] {
        if (task) {
            task->wait();
        }
        thread->stop();
    };
    if (on_own_thread) {
        std::thread(std::move(wait_and_stop)).detach();
    } else {
        wait_and_stop();
    }
}

std::shared_ptr<SharedHardwareState> start_hardware(platform::shell::AppHandle app) {
    return start_hardware(std::move(app), system_device_backend());
}

std::shared_ptr<SharedHardwareState> start_hardware(platform::shell::AppHandle app,
                                                    std::shared_ptr<const DeviceBackend> backend) {
    auto [sender, receiver] =
        platform::runtime::make_channel<HardwareMessage>(kHardwareQueueCapacity);
    auto thread = std::make_unique<HardwareThread>();
    platform::runtime::BlockingPool& blocking_pool = app.blocking_pool();
    auto connecting = std::make_shared<ConnectingPorts>();
    auto task = platform::runtime::spawn(
        thread->executor(), hardware_task(app.try_state<state::SharedAppState>(), backend,
                                          connecting, std::move(receiver)));
    thread->hold(task);
    return std::make_shared<SharedHardwareState>(HardwareState{
        .available_ports = {},
        .task_thread = std::move(thread),
        .message_sender = std::move(sender),
        .task_handle = std::move(task),
        .backend = std::move(backend),
        .connecting_ports = std::move(connecting),
        .blocking_pool = &blocking_pool,
    });
}

asio::awaitable<std::vector<DevicePort>> available_device_ports(SharedHardwareState& hardware) {
    const auto guard = co_await hardware.read();
    co_return guard->available_ports;
}

asio::awaitable<platform::Result<std::vector<DevicePort>, std::string>>
query_available_device_ports(SharedHardwareState& hardware, const log::Span* parent) {
    const auto span = open_span(parent, "query_available_device_ports", {});
    auto guard = co_await hardware.write();
    // The guard keeps the backend alive across the scan; raw pointers keep the lambda trivial.
    const DeviceBackend* backend = guard->backend.get();
    const ConnectingPorts* connecting = guard->connecting_ports.get();
    auto scanned = co_await platform::runtime::run_blocking(
        *guard->blocking_pool,
        [backend, connecting] { return backend->detect_devices(*connecting); });
    if (!scanned) {
        co_return platform::err("Failed to get available device ports: " + scanned.error());
    }
    guard->available_ports = std::move(*scanned);
    co_return guard->available_ports;
}

asio::awaitable<SendResult> connect(SharedHardwareState& hardware, std::string port,
                                    const log::Span* parent) {
    const auto span = open_span(parent, "connect", {log::text("port", port)});
    std::optional<DevicePort> found;
    {
        const auto guard = co_await hardware.read();
        const auto& ports = guard->available_ports;
        const auto match = std::find_if(ports.begin(), ports.end(), [&](const DevicePort& cached) {
            return cached.com_port == port;
        });
        if (match != ports.end()) {
            found = *match;
        }
    }
    // The guard is gone before connect_port takes its own, so a scan that asks in between can
    // never leave us waiting on ourselves.
    if (!found) {
        co_return SendResult();
    }
    co_return co_await connect_port(hardware, std::move(*found), &span);
}

asio::awaitable<SendResult> connect_port(SharedHardwareState& hardware, DevicePort port,
                                         const log::Span* parent) {
    const auto span =
        open_span(parent, "connect_port", {log::debug("port", orvex_hardware::debug_form(port))});
    HardwareMessage message = hardware_message::Connect{std::move(port)};
    co_return co_await send(hardware, std::move(message));
}

asio::awaitable<SendResult> disconnect(SharedHardwareState& hardware, const log::Span* parent) {
    const auto span = open_span(parent, "disconnect", {});
    HardwareMessage message = hardware_message::Disconnect{};
    co_return co_await send(hardware, std::move(message));
}

asio::awaitable<SendResult> autoconfigure(SharedHardwareState& hardware) {
    HardwareMessage message = hardware_message::Autoconfigure{};
    co_return co_await send(hardware, std::move(message));
}

}  // namespace scalvue::hardware
