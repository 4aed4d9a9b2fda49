#pragma once

// An in-memory serial port and the scripted device at its far end. Every write is recorded as
// sent; reads deliver what the device has queued, one queued chunk per read call.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/serial/port.hpp"

namespace orvex_hardware::testing {

using platform::serial::IoError;
using platform::serial::IoErrorKind;

// The device behind one or more FakePorts. Thread-safe, so a test can script it while another
// thread owns the port.
class FakeDevice {
  public:
    // Answers an exact write (all its bytes, line end included) with bytes to read.
    void reply(std::string command, std::string answer);
    void forget_reply(const std::string& command);
    // Answers only ports opened at one of these rates; every rate by default.
    void answer_only_at(std::set<std::uint32_t> bauds);

    // Unsolicited bytes, delivered by the next read that finds them (one chunk per read).
    void send(std::string bytes);
    // Bytes that have not arrived yet: a read that waits gets them, one that only takes what has
    // arrived stops in front of them.
    void send_later(std::string bytes);
    // The next read finds nothing and times out, even if bytes are queued behind: splits data
    // over separate reads. A look at what has arrived stops there too.
    void pause();
    // The next read, write or drain fails once with this error.
    void fail_next_read(IoError error);
    void fail_next_write(IoError error);
    void fail_next_drain(IoError error);
    // Every read fails from now on, as with a port that vanished.
    void fail_all_reads(IoError error);
    // Once nothing else is queued, every read returns these bytes over and over and never times
    // out, as a device that never pauses.
    void flood(std::string pattern);

    // Records.
    std::vector<std::string> writes() const;
    std::size_t read_calls() const;
    std::size_t drain_calls() const;
    // Bytes still waiting to be read.
    bool has_pending_input() const;

  private:
    friend class FakePort;
    struct Later {
        std::string bytes;
    };
    using ReadEvent = std::variant<std::string, IoError, Later>;

    platform::Result<std::size_t, IoError> read(std::span<std::uint8_t> into);
    platform::Result<std::size_t, IoError> read_arrived(std::span<std::uint8_t> into);
    platform::Result<void, IoError> write(std::span<const std::uint8_t> bytes, std::uint32_t baud);
    platform::Result<void, IoError> drain();

    mutable std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::optional<std::set<std::uint32_t>> answering_bauds_;
    std::deque<ReadEvent> input_;
    std::optional<IoError> read_failure_;
    std::optional<IoError> write_failure_;
    std::optional<IoError> drain_failure_;
    std::optional<IoError> permanent_read_failure_;
    std::string flood_;
    std::vector<std::string> writes_;
    std::size_t read_calls_ = 0;
    std::size_t drain_calls_ = 0;
};

class FakePort final : public platform::serial::Port {
  public:
    // A port with a device of its own.
    FakePort();
    explicit FakePort(std::shared_ptr<FakeDevice> device, std::uint32_t baud = 9600);

    FakeDevice& device() { return *device_; }

    platform::Result<std::size_t, IoError> read(std::span<std::uint8_t> into) override;
    platform::Result<std::size_t, IoError> read_arrived(std::span<std::uint8_t> into) override;
    platform::Result<void, IoError> write_all(std::span<const std::uint8_t> bytes) override;
    platform::Result<void, IoError> drain() override;

  private:
    std::shared_ptr<FakeDevice> device_;
    std::uint32_t baud_;
};

// The error of a read that found nothing within the time-out.
IoError read_timeout();

}  // namespace orvex_hardware::testing
