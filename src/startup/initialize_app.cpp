/*
 * Restores the stored state off the event loop, then wires persistence and hardware in a fixed
 * order. restore runs on the blocking pool and returns the database, the state, the default port
 * and the worker options together. initialize_app registers the state, then the PersistenceState
 * that start_persistence reads back from the app. It then starts hardware, may reconnect, and only
 * then registers the hardware state. device_backend picks the serial stack unless a backend is
 * injected.
 */
#include "startup/initialize_app.hpp"

#include "events/announcer.hpp"
#include "hardware/serial_device_backend.hpp"
#include "persistence/backlog.hpp"
#include "persistence/database.hpp"
#include "persistence/listeners.hpp"
#include "persistence/persistence_message.hpp"
#include "persistence/settings.hpp"
#include "persistence/worker.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/channel.hpp"
#include "platform/runtime/sleep.hpp"
#include "platform/serial/libserialport_enumerator.hpp"
#include "platform/serial/termios_port.hpp"
#include "state/app_state.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace scalvue::startup {

namespace {

// An injected backend wins outright, and `enumerator` and `opener` are then ignored. Otherwise
// each missing piece gets its default separately, so one can be replaced alone.
std::shared_ptr<const hardware::DeviceBackend> device_backend(const StartupOptions& options) {
    if (options.device_backend) {
        return options.device_backend;
    }
    std::shared_ptr<const platform::serial::Enumerator> enumerator = options.enumerator;
    if (!enumerator) {
        enumerator = std::make_shared<platform::serial::LibSerialPortEnumerator>();
    }
    std::shared_ptr<const platform::serial::Opener> opener = options.opener;
    if (!opener) {
        opener = std::make_shared<platform::serial::TermiosOpener>();
    }
    return std::make_shared<hardware::SerialDeviceBackend>(std::move(enumerator),
                                                           std::move(opener));
}

// What the start-up restores from app.db: the database itself, the application state built
// from the stored settings, and the default port to reconnect.
struct Restored {
    persistence::Database database;
    std::shared_ptr<state::SharedAppState> state;
    // Also held here, so that the start-up can reconnect without reading the state back.
    std::optional<std::string> default_port;
    // copy_aside_before_axis_write follows settings.default_axes_used; retry stays at its default.
    persistence::WorkerOptions worker;
};

// Finds the data directory, opens app.db in it and loads the stored settings. Blocks on the file
// system. The error is the text of the fatal path.
platform::Result<Restored, std::string> restore(const platform::shell::AppHandle& app,
                                                const StartupOptions& options) {
    // Errors from the directory and from opening app.db are passed up unchanged as text and become
    // the dialog text of abort_startup. load_settings has no error path here.
    auto directory = options.data_directory();
    if (!directory) {
        return platform::err(std::move(directory).error());
    }
    auto database = persistence::open_database(*directory, options.database);
    if (!database) {
        return platform::err(std::move(database).error());
    }
    auto settings = persistence::load_settings(*database);
    auto state = std::make_shared<state::SharedAppState>(
        state::AppState{std::move(settings.axes), events::announce_through(app.emitter()),
                        settings.default_port, std::nullopt, settings.number_axes_shown});
    return Restored{std::move(database).value(), std::move(state), std::move(settings.default_port),
                    persistence::WorkerOptions{
                        .copy_aside_before_axis_write = settings.default_axes_used, .retry = {}}};
}

}  // namespace

asio::awaitable<void> initialize_app(platform::shell::AppHandle app, StartupOptions options) {
    // References only: g++ 12 and temporaries in a co_await (see hardware/hardware_state.cpp).
    auto restored = co_await platform::runtime::run_blocking(app.blocking_pool(),
                                                             [&] { return restore(app, options); });
    // Nothing is registered on this path, so commands needing a state stay refused. The co_return
    // is reached only when fatal.exit returns, as with an injected exit.
    if (!restored) {
        abort_startup(options.fatal, restored.error());
        co_return;
    }
    // The PersistenceState must be registered before start_persistence, which reads it through
    // try_state.
    app.manage(std::move(restored->state));
    app.manage(std::make_shared<persistence::PersistenceState>(
        persistence::PersistenceState{restored->database}));
    start_persistence(app, restored->worker);

    // The hardware state is registered only after the reconnect attempt, so the page's hardware
    // commands are refused until then.
    auto hardware = hardware::start_hardware(app, device_backend(options));
    if (restored->default_port) {
        co_await auto_connect_default_port(*hardware, *restored->default_port);
    }
    app.manage(std::move(hardware));
}

void start_persistence(const platform::shell::AppHandle& app, persistence::WorkerOptions worker) {
    auto [sender, receiver] = platform::runtime::make_channel<persistence::PersistenceMessage>(
        persistence::kPersistenceQueueCapacity);
    // Requires a registered PersistenceState; the result is dereferenced without a check.
    const auto persistence_state = app.try_state<persistence::PersistenceState>();
    // The same Backlog goes to the app, the worker and the listeners. The close path in run.cpp
    // finds it through try_state to hurry and wait on it.
    auto backlog = std::make_shared<persistence::Backlog>();
    app.manage(backlog);
    app.spawn_task(persistence::persistence_worker(std::move(receiver), persistence_state->database,
                                                   app.blocking_pool(), worker, backlog));
    persistence::register_persistence_listeners(app, std::move(sender), backlog);
}

asio::awaitable<void> auto_connect_default_port(hardware::SharedHardwareState& hardware,
                                                const std::string& default_port) {
    const auto ports = co_await hardware::query_available_device_ports(hardware);
    // A failed scan ends the attempt silently.
    if (!ports) {
        co_return;
    }
    // Exact string comparison: a saved "/dev/ttyUSB0" does not match "/dev/ttyusb0".
    const bool present = std::any_of(ports->begin(), ports->end(), [&](const auto& port) {
        return port.com_port == default_port;
    });
    if (!present) {
        co_return;
    }
    // The result of connect is discarded.
    co_await platform::runtime::sleep_for(kAutoConnectDelay);
    (void)co_await hardware::connect(hardware, default_port);
}

}  // namespace scalvue::startup
