#pragma once

// A device backend for tests: ports are names with a scripted outcome, devices yield scripted
// poll results, and everything the task does to them is recorded with its time. Like a real
// port, a port can be open only once at a time.

#include "hardware/device_backend.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace scalvue::hardware::testing {

using PollResult = platform::Result<std::optional<DeviceMessage>, orvex_hardware::SerialError>;
using ScanResult = platform::Result<std::vector<orvex_hardware::DevicePort>, std::string>;

struct DeviceEvent {
    enum class Kind { Open, Close };
    Kind kind;
    std::string port;
    std::chrono::steady_clock::time_point at;
};

class FakeDeviceBackend : public DeviceBackend {
  public:
    FakeDeviceBackend();

    // Opening `port` succeeds with a device of the family of `status`, which it reports.
    void accept(const std::string& port, ReportedStatus status);
    // Opening `port` fails with `error`.
    void refuse(const std::string& port, orvex_hardware::ConnectionError error);
    // What the next polls of the device open on `port` give, in order; then polls give nothing.
    void queue_polls(const std::string& port, std::vector<PollResult> results);

    // What scans give: the queued results first, in order, then the fixed one (at first an
    // empty list).
    void set_scan_result(ScanResult result);
    void queue_scan_results(std::vector<ScanResult> results);
    // While held, scans wait until released.
    void hold_scans();
    void release_scans();

    std::size_t scan_count() const;
    std::vector<std::thread::id> scan_threads() const;
    std::vector<DeviceEvent> device_events() const;
    std::size_t poll_count(const std::string& port) const;
    std::vector<DeviceSettings> written_settings(const std::string& port) const;

    // A port that the task is connecting to is left out of the result, as a real scan that
    // passes it over would leave it out.
    ScanResult detect_devices(const ConnectingPorts& connecting) const override;
    platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError> open(
        const orvex_hardware::DevicePort& port) const override;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace scalvue::hardware::testing
