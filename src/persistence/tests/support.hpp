#pragma once

// Shared pieces of the configuration store's tests: a scratch directory, a second connection
// to inspect or tamper with a file behind the store's back, and the log lines of this process.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "persistence/database.hpp"
#include "persistence/open_database.hpp"
#include "platform/sql/connection.hpp"
#include "platform/testing/eventually.hpp"
#include "platform/testing/temp_dir.hpp"

namespace scalvue::persistence::tests {

using platform::testing::TempDir;

inline std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in `dir`, sorted.
inline std::vector<std::string> file_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using platform::testing::eventually;

// A connection of its own to a database file, as another program would have.
class Peek {
  public:
    explicit Peek(const std::filesystem::path& path)
        : connection_(std::move(platform::sql::Connection::open(path).value())) {}

    platform::sql::Connection& connection() { return connection_; }

    void run(const std::string& sql) {
        auto done = connection_.execute_script(sql);
        ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
    }

    // The first column of every row, as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        auto statement = connection_.prepare(sql);
        EXPECT_TRUE(statement.has_value()) << sql;
        if (!statement) {
            return values;
        }
        while (*statement->step()) {
            auto text = statement->row().optional_text(0);
            if (!text) {
                auto number = statement->row().integer(0);
                values.push_back(number ? std::to_string(*number) : "?");
            } else {
                values.push_back(text->value_or("NULL"));
            }
        }
        return values;
    }

    std::string one(const std::string& sql) {
        auto values = column(sql);
        return values.size() == 1 ? values.front() : "<" + std::to_string(values.size()) + " rows>";
    }

  private:
    platform::sql::Connection connection_;
};

// A copy of a freshly created app.db: creating one takes a dozen synced commits, copying none.
void copy_fresh_database(const std::filesystem::path& to);

// A store opened on a fresh app.db in its own directory. Its commits skip the disk sync, which
// only tests that write hundreds of rows would notice.
struct FreshStore {
    TempDir dir;
    std::filesystem::path path = dir / "app.db";
    Database database = (copy_fresh_database(path), std::move(open_database(dir.path()).value()));

    FreshStore() {
        EXPECT_TRUE(database.with_connection([](platform::sql::Connection& connection) {
            return connection.execute("PRAGMA synchronous = OFF");
        }));
    }
};

// Holds the store's connection on a thread of its own, so that the worker stalls inside its next
// write; constructed once the connection is held, and lets go on release() or destruction.
class HeldConnection {
  public:
    explicit HeldConnection(const Database& database);
    ~HeldConnection() { release(); }
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

    void release();

  private:
    std::promise<void> release_;
    std::thread holder_;
};

// The lines the process-wide logger wrote since the last call. The logger is installed once per
// test program, into a scratch file.
std::string take_log_lines();

}  // namespace scalvue::persistence::tests
