/*
 * Tests the database write path against real copies of a fresh database. It covers `persist`,
 * which tries once and drops a failure; `RequestWriter`, which holds back failed writes and, after
 * an axes fallback, copies the file aside before its first axis write; and `persistence_worker`,
 * which drains a channel on a pool. A second connection (`Peek`) reads the file or holds its lock,
 * and captured standard error is compared line by line against the expected warning lines.
 */
#include "persistence/worker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>
#include <thread>

#include "persistence/tests/support.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/worker_pool.hpp"

namespace scalvue::persistence::tests {
namespace {

using ::testing::ElementsAre;

// Starts from the first default axis, so only the index and name differ; an index of 9 makes a
// request whose values can never be written.
SaveAxis axis_request(std::uint64_t index, std::string name) {
    SaveAxis request{state::default_axes()[0], index};
    request.axis.name = std::move(name);
    return request;
}

// Both requests fail validation before any SQL runs, so each gives exactly its one warning line
// and the file's bytes stay as they were.
TEST(Persist, FailuresPrintOneWarningLineAndWriteNothing) {
    struct Case {
        PersistenceMessage message;
        std::string warning;
    };
    state::RealAxis nan_scale = state::default_axes()[0];
    nan_scale.linear_config.scale.value = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {axis_request(9, "nine"),
         "WARNING: Failed to persist axis 9 config: Axis index must be between 0 and 7\n"},
        {SaveAxis{nan_scale, 2},
         "WARNING: Failed to persist axis 2 config: Invalid linear scale\n"},
    };
    FreshStore store;
    // The whole file's bytes, so any write at all, even one that leaves the rows the same, would
    // show.
    const auto before = bytes_of(store.path);
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        persist(store.database, c.message);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warning);
    }
    EXPECT_EQ(bytes_of(store.path), before);
}

// The short busy timeout makes each write give up after about 20 ms instead of waiting for the
// lock; `persist` keeps nothing back, so every kind just prints the lock error.
TEST(Persist, LockedDatabaseGivesTheSqlLayersTextForEveryKind) {
    TempDir dir;
    copy_fresh_database(dir / "app.db");
    auto database = std::move(
        open_database(dir.path(), DatabaseOptions{.busy_timeout = std::chrono::milliseconds(20)})
            .value());
    Peek holder(dir / "app.db");
    // The transaction stays open, so the file's lock is held for the rest of the test.
    holder.run("BEGIN EXCLUSIVE; UPDATE axes SET name = 'held' WHERE axis_index = 0;");

    ::testing::internal::CaptureStderr();
    persist(database, SaveDefaultPort{"COM3"});
    // A port of none takes the same default-port path and fails the same way.
    persist(database, SaveDefaultPort{std::nullopt});
    persist(database, axis_request(1, "one"));
    persist(database, SaveNumberAxesShown{4});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WARNING: Failed to persist default port: database is locked\n"
              "WARNING: Failed to persist default port: database is locked\n"
              "WARNING: Failed to persist axis 1 config: database is locked\n"
              "WARNING: Failed to persist number_axes_shown: database is locked\n");
}

// The copies of app.db kept beside it.
std::vector<std::string> backups(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& name : file_names(dir.path())) {
        // Only the ".bak" files count, so the database's own -wal and -shm files are not mistaken
        // for copies.
        if (name.ends_with(".bak")) {
            found.push_back(name);
        }
    }
    return found;
}

// With the copy-aside option, writes of other settings make no copy; the first axis write makes
// exactly one; and later axis writes make none.
TEST(RequestWriter, AfterAnAxesFallbackTheFirstAxisWriteKeepsAWholeCopyOnce) {
    FreshStore store;
    Peek peek(store.path);
    // Another program switched the file to a write-ahead log and left a change in it: a copy of
    // the main file's bytes would miss it.
    peek.run(
        "PRAGMA journal_mode = WAL;"
        "UPDATE axes SET name = 'only in the log' WHERE axis_index = 2;");
    ASSERT_TRUE(std::filesystem::exists(store.dir / "app.db-wal"));
    // Clears earlier log lines, so the check below sees only what the writer logged.
    take_log_lines();

    RequestWriter writer(store.database,
                         WorkerOptions{.copy_aside_before_axis_write = true, .retry = {}});
    writer.write(SaveNumberAxesShown{4});
    writer.write(SaveDefaultPort{"COM5"});
    // Port and axes-shown writes go straight to the file; only an axis write triggers the copy.
    EXPECT_THAT(backups(store.dir), ElementsAre());
    writer.write(axis_request(0, "first"));
    writer.write(axis_request(1, "second"));
    // By now the eight axes are written, so this is an ordinary single-axis write over row 0.
    writer.write(axis_request(0, "third"));

    const auto kept = backups(store.dir);
    ASSERT_THAT(kept, ::testing::SizeIs(1));
    // No log file beside the copy: the log's change is inside the copy itself, as the names below
    // show.
    EXPECT_FALSE(std::filesystem::exists(store.dir / (kept[0] + "-wal")));
    EXPECT_THAT(take_log_lines(),
                ::testing::AllOf(::testing::HasSubstr("WARN Copied the database aside"),
                                 ::testing::HasSubstr(kept[0])));
    Peek copy(store.dir / kept[0]);
    EXPECT_THAT(
        copy.column("SELECT name FROM axes ORDER BY axis_index"),
        ElementsAre("X", "Y", "only in the log", "Axis 4", "Axis 5", "Axis 6", "Axis 7", "Axis 8"));
    EXPECT_THAT(copy.column("SELECT key || '=' || value FROM app_config ORDER BY key"),
                ElementsAre("default_port=COM5", "number_axes_shown=4"));
    // The first axis write stored all eight axes as the application held them: the defaults it
    // fell back to, with the change.
    EXPECT_THAT(peek.column("SELECT name FROM axes ORDER BY axis_index"),
                ElementsAre("third", "second", "Axis", "Axis", "Axis", "Axis", "Axis", "Axis"));
}

// While the copy cannot be made, an axis write is held back with the copy error in its warning,
// and the row on file stays untouched.
TEST(RequestWriter, AxisWritesWaitForACopyThatCouldNotBeMade) {
    TempDir dir;
    copy_fresh_database(dir / "app.db");
    auto database = std::move(
        open_database(dir.path(), DatabaseOptions{.busy_timeout = std::chrono::milliseconds(20)})
            .value());
    RequestWriter writer(database,
                         WorkerOptions{.copy_aside_before_axis_write = true, .retry = {}});
    // Kept in an optional so that resetting it lets go of the file at a chosen point.
    auto holder = std::make_optional<Peek>(dir / "app.db");
    holder->run("BEGIN EXCLUSIVE;");

    ::testing::internal::CaptureStderr();
    writer.write(axis_request(0, "held back"));
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(warning, ::testing::StartsWith("WARNING: Failed to persist axis 0 config: cannot "
                                               "first copy the database aside: "));
    EXPECT_THAT(warning, ::testing::EndsWith(": database is locked\n"));
    // Destroying the holder lets the file go, so the checks below can read it.
    holder.reset();
    EXPECT_THAT(backups(dir), ElementsAre());
    Peek peek(dir / "app.db");
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 0"), "X");

    // The next axis request tries again and, once the copy exists, writes the held-back change
    // with its own.
    ::testing::internal::CaptureStderr();
    // This request retries the copy, then writes all eight axes, which include "held back" for
    // axis 0, so the held-back request is done with no warning of its own.
    writer.write(axis_request(1, "kept"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(backups(dir), ::testing::SizeIs(1));
    EXPECT_THAT(peek.column("SELECT name FROM axes WHERE axis_index < 2 ORDER BY axis_index"),
                ElementsAre("held back", "kept"));
}

class WorkerTest : public ::testing::Test {
  protected:
    // The pools outlive everything that runs on them.
    platform::runtime::WorkerPool workers{2};
    // One thread, on which every write of the worker runs.
    platform::runtime::BlockingPool blocking{1};
    platform::runtime::PoolShutdown shutdown{workers, blocking};
    FreshStore store;
    // A separate connection, so the checks read the file as another program would.
    Peek peek{store.path};

    // A worker with default options and no backlog.
    platform::runtime::TaskHandle start_worker(
        platform::runtime::Receiver<PersistenceMessage> receiver) {
        return platform::runtime::spawn(
            workers.executor(), persistence_worker(std::move(receiver), store.database, blocking));
    }
};

// Refused requests give one warning each and do not stop the worker. The later request for a
// setting wins: axes shown 200 is stored as 8 with no warning, and axis 4 keeps its name.
TEST_F(WorkerTest, SurvivesFailingRequestsAndWritesInQueueOrder) {
    ::testing::internal::CaptureStderr();
    auto [sender, receiver] =
        platform::runtime::make_channel<PersistenceMessage>(kPersistenceQueueCapacity);
    auto worker = start_worker(std::move(receiver));

    state::RealAxis nan_offset = state::default_axes()[0];
    nan_offset.axial_config.offset.value = std::numeric_limits<double>::infinity();
    const PersistenceMessage requests[] = {
        axis_request(9, "nine"),  SaveNumberAxesShown{6},   SaveAxis{nan_offset, 4},
        SaveDefaultPort{"COM4"},  axis_request(3, "first"), axis_request(3, "second"),
        SaveNumberAxesShown{200},
    };
    for (const auto& request : requests) {
        ASSERT_TRUE(sender.try_send(request).has_value());
    }
    { auto closing = std::move(sender); }  // the last sender goes: the worker drains and ends
    worker.wait();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WARNING: Failed to persist axis 9 config: Axis index must be between 0 and 7\n"
              "WARNING: Failed to persist axis 4 config: Invalid axial offset\n");
    EXPECT_THAT(peek.column("SELECT key || '=' || value FROM app_config ORDER BY key"),
                ElementsAre("default_port=COM4", "number_axes_shown=8"));
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 3"), "second");
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 4"), "Axis 5");
}

// A store whose writes give up after a short wait for another program's lock, and a worker on it.
class LockedFileTest : public ::testing::Test {
  protected:
    platform::runtime::WorkerPool workers{2};
    platform::runtime::BlockingPool blocking{1};
    platform::runtime::PoolShutdown shutdown{workers, blocking};
    TempDir dir;
    // The comma operator copies the fresh database into the folder before `path` is set and before
    // `database` below opens it, so member order matters here.
    std::filesystem::path path = (copy_fresh_database(dir / "app.db"), dir / "app.db");
    Database database = std::move(
        open_database(dir.path(), DatabaseOptions{.busy_timeout = std::chrono::milliseconds(20)})
            .value());
    // Another program that holds the file's write lock, as a browser left mid-transaction does.
    Peek holder{path};
    // A reader; under the holder's immediate transaction it can still read.
    Peek peek{path};
};

// Four requests are counted in. The older axis 0 request is replaced and the axis 9 request is
// refused, each counted off, which leaves 2 outstanding. The check polls, because the worker's own
// retries may run in between.
TEST_F(LockedFileTest, WritesThatFailAreHeldBackAndWrittenOnceTheLockIsGone) {
    auto [sender, receiver] =
        platform::runtime::make_channel<PersistenceMessage>(kPersistenceQueueCapacity);
    auto backlog = std::make_shared<Backlog>();
    const WorkerOptions options{.retry = {.first = std::chrono::milliseconds(10),
                                          .longest = std::chrono::milliseconds(40)}};
    holder.run("BEGIN IMMEDIATE;");
    ::testing::internal::CaptureStderr();
    auto worker = platform::runtime::spawn(
        workers.executor(),
        persistence_worker(std::move(receiver), database, blocking, options, backlog));

    const PersistenceMessage requests[] = {axis_request(0, "older"), SaveNumberAxesShown{4},
                                           axis_request(0, "newest"), axis_request(9, "never")};
    for (const auto& request : requests) {
        // Counted before it is sent, so the worker can never count one off before it was counted
        // in.
        backlog->add();
        ASSERT_TRUE(sender.try_send(request).has_value());
    }
    // The newest request for axis 0 took the place of the older one; a request that can never
    // be written is dropped, not held back.
    ASSERT_TRUE(eventually([&] {
        return backlog->outstanding() == 2 &&
               backlog->unsaved() == std::vector<std::string>{"number_axes_shown", "axis 0 config"};
    }));
    // Lets go of the lock; the worker's next retry, at most 40 ms away, writes both held-back
    // requests.
    holder.run("ROLLBACK;");

    // A zero timeout only checks; `eventually` does the waiting.
    ASSERT_TRUE(eventually([&] { return backlog->wait_until_empty(std::chrono::seconds(0)); }));
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 0"), "newest");
    EXPECT_EQ(peek.one("SELECT value FROM app_config WHERE key = 'number_axes_shown'"), "4");
    EXPECT_THAT(backlog->unsaved(), ElementsAre());
    { auto closing = std::move(sender); }
    worker.wait();
    // One warning for each request that failed, none for the tries after.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WARNING: Failed to persist axis 0 config: database is locked\n"
              "WARNING: Failed to persist number_axes_shown: database is locked\n"
              "WARNING: Failed to persist axis 0 config: database is locked\n"
              "WARNING: Failed to persist axis 9 config: Axis index must be between 0 and 7\n");
}

// No backlog and no copy-aside here: axis 5 and the port fail and are held. The axes-shown write
// then succeeds and retries both held-back requests at once.
TEST_F(LockedFileTest, AWriteThatSucceedsLaterTakesTheHeldBackOnesWithIt) {
    RequestWriter writer(database);
    holder.run("BEGIN IMMEDIATE;");
    ::testing::internal::CaptureStderr();
    writer.write(axis_request(5, "held back"));
    writer.write(SaveDefaultPort{"COM2"});
    holder.run("ROLLBACK;");
    writer.write(SaveNumberAxesShown{6});
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("locked"));
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 5"), "held back");
    EXPECT_THAT(peek.column("SELECT key || '=' || value FROM app_config ORDER BY key"),
                ElementsAre("default_port=COM2", "number_axes_shown=6"));
}

// Sends two more requests than the queue holds, while the worker is stuck in its first write.
TEST_F(WorkerTest, FullQueueMakesTheSenderWaitUntilTheWorkerTakesOne) {
    // Stall the worker inside its first write by holding the connection.
    HeldConnection held(store.database);

    auto [sender, receiver] =
        platform::runtime::make_channel<PersistenceMessage>(kPersistenceQueueCapacity);
    auto worker = start_worker(std::move(receiver));

    constexpr int kRequests = kPersistenceQueueCapacity + 2;
    std::atomic<int> sent = 0;
    auto producer = platform::runtime::spawn(
        workers.executor(), [&sent, sender = sender]() mutable -> asio::awaitable<void> {
            for (int i = 1; i <= kRequests; ++i) {
                // A named message: g++ 12 and temporaries in a co_await (see
                // hardware/hardware_state.cpp).
                PersistenceMessage message = SaveDefaultPort{"COM" + std::to_string(i)};
                auto done = co_await sender.send(std::move(message));
                EXPECT_TRUE(done.has_value());
                // Set only after a send completes, so it counts the requests that found room.
                sent = i;
            }
        });

    // The worker holds the first request and the queue is full behind it; the last must wait.
    ASSERT_TRUE(eventually([&] { return sent == kRequests - 1; }));
    auto extra = sender.try_send(SaveDefaultPort{"extra"});
    ASSERT_FALSE(extra.has_value());
    EXPECT_TRUE(extra.error().is_full());
    // The failed try_send freed nothing, so the producer is still waiting.
    EXPECT_EQ(sent, kRequests - 1);

    held.release();
    producer.wait();
    EXPECT_EQ(sent, kRequests);
    { auto closing = std::move(sender); }
    worker.wait();
    // Queue order kept, so the last port sent is the one stored.
    EXPECT_EQ(peek.one("SELECT value FROM app_config WHERE key = 'default_port'"),
              "COM" + std::to_string(kRequests));
}

}  // namespace
}  // namespace scalvue::persistence::tests
