#pragma once

// The hardware manager's face to the rest of the application: the ports the last scan found
// and the sending end of the hardware queue. Commands, port polls and the start-up reach the
// device only through here; the hardware task does the rest.

#include "hardware/device_backend.hpp"
#include "hardware/hardware_message.hpp"
#include "platform/core/result.hpp"
#include "platform/log/log.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/channel.hpp"
#include "platform/runtime/dedicated_thread.hpp"
#include "platform/runtime/rw_lock.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/shell/app_handle.hpp"

#include <asio/awaitable.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scalvue::hardware {

inline constexpr std::size_t kHardwareQueueCapacity = 16;

using SendResult = platform::Result<void, platform::runtime::SendError<HardwareMessage>>;

// The thread the hardware task runs on. It outlives the task: when it is destroyed it first
// waits for the task to end (which it does once its queue is closed), then stops. When the task
// itself drops the last reference (the app can end inside one of its emits), it cannot wait for
// itself: a short-lived thread then does the waiting and the stopping.
class HardwareThread {
  public:
    HardwareThread() = default;
    ~HardwareThread();
    HardwareThread(const HardwareThread&) = delete;
    HardwareThread& operator=(const HardwareThread&) = delete;

    asio::any_io_executor executor() { return thread_->executor(); }
    void hold(platform::runtime::TaskHandle task) { task_.emplace(std::move(task)); }

  private:
    std::unique_ptr<platform::runtime::DedicatedThread> thread_ =
        std::make_unique<platform::runtime::DedicatedThread>();
    std::optional<platform::runtime::TaskHandle> task_;
};

struct HardwareState {
    // What the last successful scan found, in scan order; empty until then.
    std::vector<orvex_hardware::DevicePort> available_ports;
    // Declared before the sender so that it is destroyed after it: the queue closes, the task
    // ends, and only then does its thread stop. Null when no task was started here.
    std::unique_ptr<HardwareThread> task_thread;
    // The only sending end of the hardware queue.
    platform::runtime::Sender<HardwareMessage> message_sender;
    platform::runtime::TaskHandle task_handle;
    std::shared_ptr<const DeviceBackend> backend;
    // The ports the hardware task is connecting to; scans pass them over.
    std::shared_ptr<ConnectingPorts> connecting_ports = std::make_shared<ConnectingPorts>();
    // Where the scans run, off the async workers. Outlives the state (it is the app's).
    platform::runtime::BlockingPool* blocking_pool = nullptr;
};

using SharedHardwareState = platform::runtime::RwLock<HardwareState>;

// Creates the queue of 16 and starts the hardware task on a thread of its own, with no device.
// The application state must already be registered with `app`; the task reports to it. The
// first form uses the serial ports of this computer.
std::shared_ptr<SharedHardwareState> start_hardware(platform::shell::AppHandle app);
std::shared_ptr<SharedHardwareState> start_hardware(platform::shell::AppHandle app,
                                                    std::shared_ptr<const DeviceBackend> backend);

// A copy of the cached list.
asio::awaitable<std::vector<orvex_hardware::DevicePort>> available_device_ports(
    SharedHardwareState& hardware);

// Scans for devices while holding the write lock, so everyone else waits for the scan; the
// scan itself runs on the blocking pool, and passes over a port the task is connecting to. On
// success the cache is replaced and a copy returned; on failure the cache stays and the text begins
// "Failed to get available device ports: ".
asio::awaitable<platform::Result<std::vector<orvex_hardware::DevicePort>, std::string>>
query_available_device_ports(SharedHardwareState& hardware,
                             const platform::log::Span* parent = nullptr);

// Queues Connect for the first cached port whose name equals `port` byte for byte. A name that
// is not cached is no error: nothing is queued.
asio::awaitable<SendResult> connect(SharedHardwareState& hardware, std::string port,
                                    const platform::log::Span* parent = nullptr);

// The queueing operations wait while the queue is full and fail ("channel closed") only when
// the hardware task is gone.
asio::awaitable<SendResult> connect_port(SharedHardwareState& hardware,
                                         orvex_hardware::DevicePort port,
                                         const platform::log::Span* parent = nullptr);
asio::awaitable<SendResult> disconnect(SharedHardwareState& hardware,
                                       const platform::log::Span* parent = nullptr);
// Not checked against a connected device: the task drops it when there is none.
asio::awaitable<SendResult> autoconfigure(SharedHardwareState& hardware);

}  // namespace scalvue::hardware
