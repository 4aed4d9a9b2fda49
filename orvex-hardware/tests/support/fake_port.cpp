/*
 * Simulates a serial device in memory for tests. Each FakeDevice holds a queue of read events
 * (ready chunks, not-yet-arrived chunks and errors), a table of exact-write replies, one-shot and
 * permanent failures, and an optional endless flood pattern. A write that matches a reply appends
 * that answer to the queue, where later reads pick it up. FakePort only forwards each call to a
 * shared device, adding its own rate to writes. Every device method takes the same mutex, so a
 * test thread can script the device while another thread uses the port.
 */
#include "support/fake_port.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvex_hardware::testing {

// read returns this error when nothing is queued, and pause queues it; read_arrived treats a
// queued TimedOut error as a pause marker.
IoError read_timeout() {
    return IoError{IoErrorKind::TimedOut, "Operation timed out"};
}

// Keyed by the exact written text, so setting the same command again replaces its earlier answer.
void FakeDevice::reply(std::string command, std::string answer) {
    std::lock_guard lock(mutex_);
    replies_[std::move(command)] = std::move(answer);
}

void FakeDevice::forget_reply(const std::string& command) {
    std::lock_guard lock(mutex_);
    replies_.erase(command);
}

void FakeDevice::answer_only_at(std::set<std::uint32_t> bauds) {
    std::lock_guard lock(mutex_);
    answering_bauds_ = std::move(bauds);
}

// An empty chunk is never queued; otherwise a read would return zero bytes without timing out.
void FakeDevice::send(std::string bytes) {
    std::lock_guard lock(mutex_);
    if (!bytes.empty()) {
        input_.emplace_back(std::move(bytes));
    }
}

void FakeDevice::send_later(std::string bytes) {
    std::lock_guard lock(mutex_);
    if (!bytes.empty()) {
        input_.emplace_back(Later{std::move(bytes)});
    }
}

// Queued as an ordinary read event, so it takes effect only when every event queued before it has
// been read.
void FakeDevice::pause() {
    std::lock_guard lock(mutex_);
    input_.emplace_back(read_timeout());
}

// Takes precedence over anything queued; a second call before the next read replaces the first
// error.
void FakeDevice::fail_next_read(IoError error) {
    std::lock_guard lock(mutex_);
    read_failure_ = std::move(error);
}

void FakeDevice::fail_next_write(IoError error) {
    std::lock_guard lock(mutex_);
    write_failure_ = std::move(error);
}

void FakeDevice::fail_next_drain(IoError error) {
    std::lock_guard lock(mutex_);
    drain_failure_ = std::move(error);
}

// Checked before every other source in read, so queued input stays queued and has_pending_input
// can still report it.
void FakeDevice::fail_all_reads(IoError error) {
    std::lock_guard lock(mutex_);
    permanent_read_failure_ = std::move(error);
}

// Consulted only when the queue is empty; an empty pattern turns flooding off again.
void FakeDevice::flood(std::string pattern) {
    std::lock_guard lock(mutex_);
    flood_ = std::move(pattern);
}

std::vector<std::string> FakeDevice::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::size_t FakeDevice::read_calls() const {
    std::lock_guard lock(mutex_);
    return read_calls_;
}

std::size_t FakeDevice::drain_calls() const {
    std::lock_guard lock(mutex_);
    return drain_calls_;
}

// Queued errors, pauses included, do not count as input; bytes that have not arrived yet do.
bool FakeDevice::has_pending_input() const {
    std::lock_guard lock(mutex_);
    return std::any_of(input_.begin(), input_.end(), [](const ReadEvent& event) {
        return !std::holds_alternative<IoError>(event);
    });
}

// Sources are tried in a fixed order: permanent failure, one-shot failure, the queue front, then
// the flood, then a time-out. A chunk longer than the buffer is split over calls: "OK\r\n" read
// with a 2-byte buffer gives "OK", and the remaining "\r\n" stays at the front for the next read.
// The flood is copied from its start on every call, so a buffer shorter than the pattern only ever
// receives its prefix.
platform::Result<std::size_t, IoError> FakeDevice::read(std::span<std::uint8_t> into) {
    std::lock_guard lock(mutex_);
    ++read_calls_;
    if (permanent_read_failure_) {
        return platform::err(*permanent_read_failure_);
    }
    if (read_failure_) {
        return platform::err(*std::exchange(read_failure_, std::nullopt));
    }
    if (input_.empty()) {
        if (flood_.empty()) {
            return platform::err(read_timeout());
        }
        const std::size_t count = std::min(into.size(), flood_.size());
        std::memcpy(into.data(), flood_.data(), count);
        return count;
    }
    if (auto* failure = std::get_if<IoError>(&input_.front())) {
        IoError error = std::move(*failure);
        input_.pop_front();
        return platform::err(std::move(error));
    }
    // Turned into a plain chunk in place, so a partial read leaves an ordinary remainder behind
    // it.
    if (auto* later = std::get_if<Later>(&input_.front())) {
        // A waiting read has waited for it: it has arrived now.
        std::string arrived = std::move(later->bytes);
        input_.front() = std::move(arrived);
    }
    std::string& chunk = std::get<std::string>(input_.front());
    const std::size_t count = std::min(into.size(), chunk.size());
    std::memcpy(into.data(), chunk.data(), count);
    chunk.erase(0, count);
    if (chunk.empty()) {
        input_.pop_front();
    }
    return count;
}

// Gives 0 bytes where read would wait: when nothing is queued and there is no flood, when the
// front has not arrived yet, or at a pause, which is consumed. Every other case goes to read,
// which reports failures and counts the call itself. The lock is released first because read takes
// the same non-recursive mutex.
platform::Result<std::size_t, IoError> FakeDevice::read_arrived(std::span<std::uint8_t> into) {
    {
        std::lock_guard lock(mutex_);
        if (!permanent_read_failure_ && !read_failure_) {
            if (input_.empty() && flood_.empty()) {
                ++read_calls_;
                return std::size_t{0};
            }
            if (!input_.empty() && std::holds_alternative<Later>(input_.front())) {
                ++read_calls_;
                return std::size_t{0};
            }
            // Queued errors of any other kind are left for read to report.
            if (!input_.empty() && std::holds_alternative<IoError>(input_.front()) &&
                std::get<IoError>(input_.front()).kind == IoErrorKind::TimedOut) {
                // A pause ends a look at what has arrived as it ends a waiting read.
                ++read_calls_;
                input_.pop_front();
                return std::size_t{0};
            }
        }
    }
    return read(into);
}

// A one-shot failure records nothing. Otherwise the bytes are recorded before the rate check, so
// writes at a rate the device ignores still show in writes(). Only an exact match with a non-empty
// answer queues a reply.
platform::Result<void, IoError> FakeDevice::write(std::span<const std::uint8_t> bytes,
                                                  std::uint32_t baud) {
    std::lock_guard lock(mutex_);
    if (write_failure_) {
        return platform::err(*std::exchange(write_failure_, std::nullopt));
    }
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    writes_.push_back(text);
    if (answering_bauds_ && !answering_bauds_->contains(baud)) {
        return {};
    }
    if (const auto found = replies_.find(text); found != replies_.end() && !found->second.empty()) {
        input_.emplace_back(found->second);
    }
    return {};
}

// Every call is counted, including one that fails.
platform::Result<void, IoError> FakeDevice::drain() {
    std::lock_guard lock(mutex_);
    ++drain_calls_;
    if (drain_failure_) {
        return platform::err(*std::exchange(drain_failure_, std::nullopt));
    }
    return {};
}

// The new device belongs to this port alone and uses the constructor's default rate.
FakePort::FakePort() : FakePort(std::make_shared<FakeDevice>()) {}

FakePort::FakePort(std::shared_ptr<FakeDevice> device, std::uint32_t baud)
    : device_(std::move(device)), baud_(baud) {}

platform::Result<std::size_t, IoError> FakePort::read(std::span<std::uint8_t> into) {
    return device_->read(into);
}

platform::Result<std::size_t, IoError> FakePort::read_arrived(std::span<std::uint8_t> into) {
    return device_->read_arrived(into);
}

// Passes the port's rate so that answer_only_at can filter replies.
platform::Result<void, IoError> FakePort::write_all(std::span<const std::uint8_t> bytes) {
    return device_->write(bytes, baud_);
}

platform::Result<void, IoError> FakePort::drain() {
    return device_->drain();
}

}  // namespace orvex_hardware::testing
