#pragma once

// The start-up of the native side, run as one detached task once the window exists: it opens
// app.db and restores the stored settings, registers the application state, starts persistence
// and the hardware task, reconnects the saved default port when its device is present, and
// registers the hardware state last. Commands that need a state are refused until it is
// registered, so the page may call before this has finished.

#include "hardware/device_backend.hpp"
#include "hardware/hardware_state.hpp"
#include "persistence/open_database.hpp"
#include "persistence/worker.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/enumerator.hpp"
#include "platform/serial/opener.hpp"
#include "platform/shell/app_handle.hpp"
#include "startup/abort_startup.hpp"
#include "startup/data_directory.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace scalvue::startup {

// The pause between finding the saved default port and asking to connect to it.
inline constexpr std::chrono::milliseconds kAutoConnectDelay{200};

using DataDirectoryResolver = std::function<platform::Result<std::filesystem::path, std::string>()>;

// What the start-up is composed of. The defaults are the real ones; tests and the end-to-end
// harness replace the data directory, the serial ports and the fatal path.
struct StartupOptions {
    DataDirectoryResolver data_directory = app_data_directory;
    persistence::DatabaseOptions database;
    // The device side: `device_backend` when set; otherwise the serial protocols over
    // `enumerator` and `opener`, each the computer's own (libserialport, termios) when unset.
    std::shared_ptr<const hardware::DeviceBackend> device_backend;
    std::shared_ptr<const platform::serial::Enumerator> enumerator;
    std::shared_ptr<const platform::serial::Opener> opener;
    FatalStartup fatal;
};

// The start-up task; `app` must have its change events mounted. A database that cannot be
// opened ends in abort_startup and nothing is registered; every other failure falls back and
// the start-up goes on.
asio::awaitable<void> initialize_app(platform::shell::AppHandle app, StartupOptions options);

// Creates the persistence queue, starts the worker on the registered PersistenceState's
// database with `worker` and registers the listeners that feed it; registers the
// persistence::Backlog that counts the changes not yet written.
void start_persistence(const platform::shell::AppHandle& app,
                       persistence::WorkerOptions worker = {});

// Scans for devices; when one has the name `default_port` exactly (byte for byte), waits
// kAutoConnectDelay and asks the hardware task to connect to it. A failed scan or send is
// dropped silently.
asio::awaitable<void> auto_connect_default_port(hardware::SharedHardwareState& hardware,
                                                const std::string& default_port);

}  // namespace scalvue::startup
