/*
 * Implements the scripted test backend: every setter and query locks the one Shared record, which
 * the backend and each device it opens hold through a shared pointer, so a device can still record
 * its close after the backend is gone. Opening looks up the port's scripted outcome, claims the
 * port in the set of open ports and records an Open event; the device's destructor frees the port
 * and records Close. Polls pop the port's queued results, and scans take queued results before the
 * fixed one, wait while held and drop ports being connected.
 */
#include "hardware/tests/support/fake_device_backend.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <variant>

namespace scalvue::hardware::testing {

namespace {

using orvex_hardware::DeviceFamily;
using Clock = std::chrono::steady_clock;

// Chooses the family by the variant's alternative: RilvaneV3 and RilvaneV4 map to their own
// families, and any other alternative maps to DaskelV3.
DeviceFamily family_of(const ReportedStatus& status) {
    if (std::holds_alternative<reported_status::RilvaneV3>(status)) {
        return DeviceFamily::RilvaneV3;
    }
    return std::holds_alternative<reported_status::RilvaneV4>(status) ? DeviceFamily::RilvaneV4
                                                                      : DeviceFamily::DaskelV3;
}

}  // namespace

// All scripted and recorded state, guarded by one mutex; scans_released wakes scans that are
// blocked while scans_held is true.
struct FakeDeviceBackend::Shared {
    mutable std::mutex mutex;
    std::condition_variable scans_released;
    bool scans_held = false;
    // The fixed scan result, at first a successful empty port list.
    ScanResult scan_result = std::vector<orvex_hardware::DevicePort>{};
    std::deque<ScanResult> queued_scans;
    std::size_t scans = 0;
    std::vector<std::thread::id> scan_threads;
    // Per port name, the status a successful open reports or the error it fails with; a port with
    // no entry fails with DeviceNotTarvimoxDevice.
    std::map<std::string, std::variant<ReportedStatus, orvex_hardware::ConnectionError>> outcomes;
    // Ports that have a live device; a second open of one fails as busy until that device is
    // destroyed.
    std::set<std::string> open_ports;
    std::map<std::string, std::deque<PollResult>> polls;
    std::map<std::string, std::size_t> poll_counts;
    std::map<std::string, std::vector<DeviceSettings>> written;
    std::vector<DeviceEvent> events;
};

namespace {

// A device on one port that reports a fixed status and reads and records everything through the
// backend's Shared record.
class FakeDevice : public Device {
  public:
    FakeDevice(std::shared_ptr<FakeDeviceBackend::Shared> shared, std::string port,
               ReportedStatus status)
        : shared_(std::move(shared)), port_(std::move(port)), status_(status) {}

    // Frees the port for another open and records the close with its time, under the same lock
    // that open uses, so the event list keeps the real order of opens and closes.
    ~FakeDevice() override {
        std::lock_guard lock(shared_->mutex);
        shared_->open_ports.erase(port_);
        shared_->events.push_back({DeviceEvent::Kind::Close, port_, Clock::now()});
    }

    orvex_hardware::DeviceFamily family() const override { return family_of(status_); }
    ReportedStatus reported_status() const override { return status_; }

    // Counts every poll, idle ones included, so poll_count shows how often the task polled. The
    // lock is released before the idle sleep so other threads are not held up by it.
    PollResult poll() override {
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->poll_counts[port_];
            auto& queued = shared_->polls[port_];
            if (!queued.empty()) {
                PollResult next = std::move(queued.front());
                queued.pop_front();
                return next;
            }
        }
        // An idle poll waits for its read time-out, like a real one (shortened).
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::optional<DeviceMessage>();
    }

    // Appends to the port's history, which written_settings returns in write order.
    void write_settings(const DeviceSettings& settings) override {
        std::lock_guard lock(shared_->mutex);
        shared_->written[port_].push_back(settings);
    }

  private:
    std::shared_ptr<FakeDeviceBackend::Shared> shared_;
    std::string port_;
    ReportedStatus status_;
};

}  // namespace

FakeDeviceBackend::FakeDeviceBackend() : shared_(std::make_shared<Shared>()) {}

// insert_or_assign lets a later accept or refuse replace an earlier outcome for the same port.
void FakeDeviceBackend::accept(const std::string& port, ReportedStatus status) {
    std::lock_guard lock(shared_->mutex);
    shared_->outcomes.insert_or_assign(port, status);
}

void FakeDeviceBackend::refuse(const std::string& port, orvex_hardware::ConnectionError error) {
    std::lock_guard lock(shared_->mutex);
    shared_->outcomes.insert_or_assign(port, std::move(error));
}

// Appends after any results still queued for the port, so two calls give their results in call
// order.
void FakeDeviceBackend::queue_polls(const std::string& port, std::vector<PollResult> results) {
    std::lock_guard lock(shared_->mutex);
    for (auto& result : results) {
        shared_->polls[port].push_back(std::move(result));
    }
}

void FakeDeviceBackend::set_scan_result(ScanResult result) {
    std::lock_guard lock(shared_->mutex);
    shared_->scan_result = std::move(result);
}

void FakeDeviceBackend::queue_scan_results(std::vector<ScanResult> results) {
    std::lock_guard lock(shared_->mutex);
    for (auto& result : results) {
        shared_->queued_scans.push_back(std::move(result));
    }
}

void FakeDeviceBackend::hold_scans() {
    std::lock_guard lock(shared_->mutex);
    shared_->scans_held = true;
}

// The flag is cleared under the lock before notifying, so a woken scan rechecks its predicate and
// finds it false.
void FakeDeviceBackend::release_scans() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->scans_held = false;
    }
    shared_->scans_released.notify_all();
}

std::size_t FakeDeviceBackend::scan_count() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->scans;
}

std::vector<std::thread::id> FakeDeviceBackend::scan_threads() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->scan_threads;
}

std::vector<DeviceEvent> FakeDeviceBackend::device_events() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->events;
}

// Gives zero for a port never polled, using find so no map entry is created.
std::size_t FakeDeviceBackend::poll_count(const std::string& port) const {
    std::lock_guard lock(shared_->mutex);
    const auto found = shared_->poll_counts.find(port);
    return found == shared_->poll_counts.end() ? 0 : found->second;
}

std::vector<DeviceSettings> FakeDeviceBackend::written_settings(const std::string& port) const {
    std::lock_guard lock(shared_->mutex);
    const auto found = shared_->written.find(port);
    return found == shared_->written.end() ? std::vector<DeviceSettings>{} : found->second;
}

// Counts the scan and records its thread before the hold wait, so a test can see a scan has
// started while it is still blocked; the wait releases the mutex, so setters and queries run
// meanwhile. With queued [A, B] and fixed F, successive scans give A, B, F, F.
ScanResult FakeDeviceBackend::detect_devices(const ConnectingPorts& connecting) const {
    std::unique_lock lock(shared_->mutex);
    ++shared_->scans;
    shared_->scan_threads.push_back(std::this_thread::get_id());
    shared_->scans_released.wait(lock, [this] { return !shared_->scans_held; });
    ScanResult next = shared_->scan_result;
    if (!shared_->queued_scans.empty()) {
        next = std::move(shared_->queued_scans.front());
        shared_->queued_scans.pop_front();
    }
    // Only a successful list is filtered; an error result passes through unchanged.
    if (next) {
        std::erase_if(*next, [&](const orvex_hardware::DevicePort& port) {
            return connecting.contains(port.com_port);
        });
    }
    return next;
}

// Checks in order: no scripted outcome, a scripted error, a port already open; only when all pass
// does it record Open and hand out a device.
platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError> FakeDeviceBackend::open(
    const orvex_hardware::DevicePort& port) const {
    std::lock_guard lock(shared_->mutex);
    const auto outcome = shared_->outcomes.find(port.com_port);
    if (outcome == shared_->outcomes.end()) {
        return platform::err(orvex_hardware::ConnectionError(
            orvex_hardware::DeviceNotTarvimoxDevice{port.com_port, port.baud_rate}));
    }
    if (const auto* error = std::get_if<orvex_hardware::ConnectionError>(&outcome->second)) {
        return platform::err(*error);
    }
    // insert's second member is false when the port is already in the set, that is, a device on it
    // is still alive.
    if (!shared_->open_ports.insert(port.com_port).second) {
        return platform::err(
            orvex_hardware::ConnectionError(orvex_hardware::SerialPortConnectionFailed{
                port.com_port, port.baud_rate,
                platform::serial::SerialPortError{platform::serial::SerialPortErrorKind::Io,
                                                  "Device or resource busy",
                                                  platform::serial::IoErrorKind::ResourceBusy}}));
    }
    shared_->events.push_back({DeviceEvent::Kind::Open, port.com_port, Clock::now()});
    // Past the error check the outcome must hold a ReportedStatus, which the device will report.
    return std::unique_ptr<Device>(std::make_unique<FakeDevice>(
        shared_, port.com_port, std::get<ReportedStatus>(outcome->second)));
}

}  // namespace scalvue::hardware::testing
