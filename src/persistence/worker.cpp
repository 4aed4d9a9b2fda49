/*
 * Writes save requests to the database and decides what becomes of those that fail. `persist`
 * tries once and prints one warning line on failure. `RequestWriter` sorts failures into lasting
 * ones, which are dropped, and passing ones, which are held back at most once per setting and
 * retried. When an axes fallback was set, it copies the file aside once and then writes all eight
 * axes together. `persistence_worker` feeds the writer from a channel, runs every write on the
 * blocking pool and times the retries with a doubling pause. Each request is counted off the
 * shared `Backlog` once, when it is written, dropped or replaced.
 */
#include "persistence/worker.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "persistence/axis_row.hpp"
#include "persistence/queries.hpp"
#include "persistence/set_aside.hpp"
#include "platform/log/log.hpp"
#include "platform/runtime/sleep.hpp"

namespace scalvue::persistence {

namespace {

using Clock = std::chrono::steady_clock;

// How often a worker that holds requests back looks for new ones, and how often it tries the
// held-back ones while the program is closing.
constexpr std::chrono::milliseconds kLookAgain{50};

// One write, so that lines of other threads cannot cut into it.
void warn(const std::string& line) {
    // Caller lines already end in a newline, so `fputs` adds nothing.
    std::fputs(line.c_str(), stderr);
}

// The setting a request writes, as its warning line names it.
struct SettingOf {
    std::string operator()(const SaveDefaultPort&) const { return "default port"; }
    std::string operator()(const SaveAxis& request) const {
        // The index is printed as given, even an out-of-range one such as 9.
        return fmt::format("axis {} config", request.index);
    }
    std::string operator()(const SaveNumberAxesShown&) const { return "number_axes_shown"; }
};

std::string setting_of(const PersistenceMessage& message) {
    return std::visit(SettingOf{}, message);
}

std::string warning_line(const std::string& setting, const std::string& error) {
    return fmt::format("WARNING: Failed to persist {}: {}\n", setting, error);
}

struct WriteFailure {
    std::string error;
    // The request's own values can never be written (no try again will help).
    bool lasting = false;
};

struct Writer {
    platform::sql::Connection& connection;

    // Any SQL error may pass, for example when another program's lock goes away, so it is never
    // lasting.
    static platform::Result<void, WriteFailure> transient(
        platform::Result<void, std::string> done) {
        if (!done) {
            return platform::err(WriteFailure{std::move(done).error()});
        }
        return {};
    }

    platform::Result<void, WriteFailure> operator()(const SaveDefaultPort& request) const {
        return transient(save_default_port(connection, request.port));
    }

    // A validation failure is lasting: the same values would fail again on every try.
    platform::Result<void, WriteFailure> operator()(const SaveAxis& request) const {
        auto parameters = save_axis_parameters(request.axis, request.index);
        if (!parameters) {
            return platform::err(WriteFailure{std::move(parameters).error(), true});
        }
        return transient(save_axis(connection, *parameters));
    }

    platform::Result<void, WriteFailure> operator()(const SaveNumberAxesShown& request) const {
        return transient(save_number_axes_shown(connection, request.number_axes_shown));
    }
};

// The whole visit runs inside one `with_connection` call, so each kind of write uses the
// database's connection in the same way.
platform::Result<void, WriteFailure> write_one(const Database& database,
                                               const PersistenceMessage& message) {
    return database.with_connection([&](platform::sql::Connection& connection) {
        return std::visit(Writer{connection}, message);
    });
}

// Keeps the stored axes that the start-up could not use before the first axis write replaces
// their rows.
platform::Result<void, std::string> copy_stored_axes_aside(const Database& database) {
    auto copy = database.with_connection([](platform::sql::Connection& connection) {
        // The current wall time is handed to `copy_aside`; the log below names the copy by the
        // path it returns.
        return copy_aside(connection, std::chrono::system_clock::now());
    });
    if (!copy) {
        return platform::err("cannot first copy the database aside: " + copy.error());
    }
    platform::log::warn(
        "Copied the database aside before the first axis change overwrites stored axes that "
        "could not be loaded",
        {platform::log::text("backup", copy->string())});
    return {};
}

}  // namespace

// Lasting and passing failures are treated alike here: warned about and dropped.
void persist(const Database& database, const PersistenceMessage& message) {
    if (auto written = write_one(database, message); !written) {
        warn(warning_line(setting_of(message), written.error().error));
    }
}

// The copy flag and the held axes are both set only for an axes fallback. The axes start as the
// defaults the start-up fell back to.
RequestWriter::RequestWriter(Database database, WorkerOptions options,
                             std::shared_ptr<Backlog> backlog)
    : database_(std::move(database)),
      backlog_(std::move(backlog)),
      copy_pending_(options.copy_aside_before_axis_write) {
    if (options.copy_aside_before_axis_write) {
        unwritten_axes_ = state::default_axes();
    }
}

void RequestWriter::write(const PersistenceMessage& message) {
    const auto* axis = std::get_if<SaveAxis>(&message);
    // Only valid requests are applied, and validation also rejects an index outside the eight. An
    // axis 9 request never indexes the array.
    if (axis != nullptr && unwritten_axes_ && save_axis_parameters(axis->axis, axis->index)) {
        (*unwritten_axes_)[axis->index] = axis->axis;
    }
    const std::string setting = setting_of(message);
    // `write` erases the older entry before it pushes, so at most one held entry has this setting;
    // the one found is replaced and counted off.
    const auto older = std::find_if(held_back_.begin(), held_back_.end(),
                                    [&](const HeldBack& held) { return held.setting == setting; });
    if (older != held_back_.end()) {
        held_back_.erase(older);
        finished();
    }
    // Named while its write is under way, which may take as long as another program's lock.
    publish(&setting);
    auto result = attempt(message);
    switch (result.outcome) {
        // A success shows the file takes writes again, so the held-back requests are tried at
        // once.
        case Outcome::Written:
            finished();
            retry_held_back();
            break;
        case Outcome::Refused:
            warn(result.warning);
            finished();
            break;
        // Not counted off: it stays outstanding until it is written, replaced or refused.
        case Outcome::Failed:
            warn(result.warning);
            held_back_.push_back(HeldBack{setting, message});
            break;
    }
    // Republished without the in-flight setting, so only held-back ones remain listed.
    publish();
}

void RequestWriter::retry() {
    retry_held_back();
    publish();
}

void RequestWriter::retry_held_back() {
    // A request that fails again goes to the back, so that one that can never be written does not
    // keep the others from their turn.
    for (auto turns = held_back_.size(); turns > 0 && !held_back_.empty(); --turns) {
        HeldBack next = std::move(held_back_.front());
        held_back_.erase(held_back_.begin());
        auto result = attempt(next.message);
        if (result.outcome == Outcome::Failed) {
            held_back_.push_back(std::move(next));
            return;
        }
        if (result.outcome == Outcome::Refused) {
            warn(result.warning);
        }
        // The request was written or refused; it is counted here because `write_axis` cleared only
        // the entries still in the list.
        finished();
    }
}

RequestWriter::Attempt RequestWriter::attempt(const PersistenceMessage& message) {
    // Until the eight axes are on file, every axis request writes all of them.
    if (const auto* axis = std::get_if<SaveAxis>(&message); axis != nullptr && unwritten_axes_) {
        return write_axis(*axis);
    }
    auto written = write_one(database_, message);
    if (written) {
        return Attempt{Outcome::Written, {}};
    }
    // A lasting failure makes the request Refused and dropped; any other makes it Failed and held
    // back.
    return Attempt{written.error().lasting ? Outcome::Refused : Outcome::Failed,
                   warning_line(setting_of(message), written.error().error)};
}

RequestWriter::Attempt RequestWriter::write_axis(const SaveAxis& request) {
    const std::string setting = setting_of(PersistenceMessage(request));
    auto parameters = save_axis_parameters(request.axis, request.index);
    if (!parameters) {
        return Attempt{Outcome::Refused, warning_line(setting, parameters.error())};
    }
    // A failed copy leaves `copy_pending_` set, so the next attempt tries the copy again before
    // anything is overwritten.
    if (copy_pending_) {
        if (auto copied = copy_stored_axes_aside(database_); !copied) {
            return Attempt{Outcome::Failed, warning_line(setting, copied.error())};
        }
        copy_pending_ = false;
    }
    // Rows are rebuilt from the held axes, not just this request, so earlier axis requests are
    // written along with it.
    std::array<SaveAxisParameters, state::kAxisCount> rows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto row = save_axis_parameters((*unwritten_axes_)[index], index);
        // Returns Failed, not Refused, so the request stays held and the rows on file are left
        // alone.
        if (!row) {
            return Attempt{Outcome::Failed, warning_line(setting, row.error())};
        }
        rows[index] = std::move(row).value();
    }
    auto saved = database_.with_connection(
        [&rows](platform::sql::Connection& connection) { return save_axes(connection, rows); });
    if (!saved) {
        return Attempt{Outcome::Failed, warning_line(setting, saved.error())};
    }
    // Later axis requests go through `write_one` as single rows.
    unwritten_axes_.reset();
    // Every held-back axis request was part of what was just written.
    const auto axes_held = std::remove_if(
        held_back_.begin(), held_back_.end(),
        [](const auto& held) { return std::holds_alternative<SaveAxis>(held.message); });
    for (auto held = axes_held; held != held_back_.end(); ++held) {
        finished();
    }
    held_back_.erase(axes_held, held_back_.end());
    return Attempt{Outcome::Written, {}};
}

// Without a backlog, nothing is counted.
void RequestWriter::finished() {
    if (backlog_) {
        backlog_->done();
    }
}

// Held-back settings are listed oldest first, and the one being written, when given, comes last.
void RequestWriter::publish(const std::string* in_flight) const {
    if (!backlog_) {
        return;
    }
    std::vector<std::string> settings;
    for (const auto& held : held_back_) {
        settings.push_back(held.setting);
    }
    if (in_flight != nullptr) {
        settings.push_back(*in_flight);
    }
    backlog_->set_unsaved(std::move(settings));
}

asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking,
                                         WorkerOptions options, std::shared_ptr<Backlog> backlog) {
    // A `next_try` of max means no retry is due. A `last_try` of min makes a hurried backlog's
    // first retry due at once.
    RequestWriter writer(std::move(database), options, backlog);
    auto pause = options.retry.first;
    auto next_try = Clock::time_point::max();
    auto last_try = Clock::time_point::min();
    bool open = true;
    // Ends only when the channel is closed and nothing is held back, so held-back writes keep the
    // worker alive after the channel closes.
    while (open || writer.holds_back()) {
        std::optional<PersistenceMessage> message;
        if (!writer.holds_back()) {
            // With nothing held back there is nothing to time, so the worker simply waits for the
            // next request; none means the channel closed.
            message = co_await receiver.receive();
            open = message.has_value();
        } else if (open) {
            // Polled without waiting, so the retry schedule below keeps running.
            auto next = receiver.try_receive();
            if (auto* item = std::get_if<PersistenceMessage>(&next)) {
                message = std::move(*item);
            }
            // Only a closed channel ends the intake; an empty one just leaves `message` unset.
            open = !std::holds_alternative<platform::runtime::Closed>(next);
        }
        if (message) {
            const bool held_before = writer.holds_back();
            co_await platform::runtime::run_blocking(
                blocking, [&writer, &message] { writer.write(*message); });
            // The backoff restarts only when holding back begins, so a further failure while
            // requests are already held leaves the schedule as it is.
            if (!held_before && writer.holds_back()) {
                pause = options.retry.first;
                next_try = Clock::now() + pause;
            }
            // New requests go before retries, and a write that succeeds already retries the
            // held-back ones.
            continue;
        }
        if (!writer.holds_back()) {
            continue;
        }
        auto due = next_try;
        // A hurried backlog lets retries run at most kLookAgain apart, however long the backoff
        // pause has grown.
        if (backlog && backlog->hurried()) {
            due = std::min(due, last_try + kLookAgain);
        }
        const auto now = Clock::now();
        if (now >= due) {
            last_try = now;
            co_await platform::runtime::run_blocking(blocking, [&writer] { writer.retry(); });
            // With first 10 ms and longest 40 ms, the pauses are 10, 20, 40, 40 and so on.
            pause = std::min(pause * 2, options.retry.longest);
            next_try = Clock::now() + pause;
            continue;
        }
        // The worker sleeps no longer than kLookAgain, so a new request or a hurried backlog is
        // noticed soon.
        const Clock::duration wait = std::min<Clock::duration>(kLookAgain, due - now);
        co_await platform::runtime::sleep_for(wait);
    }
}

}  // namespace scalvue::persistence
