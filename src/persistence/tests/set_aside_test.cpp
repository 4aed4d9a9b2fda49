/*
 * Tests set_aside, which moves a database file and any of its -wal, -shm and -journal companions
 * to one name stamped with the given time and ending in .bak, returning the new path. The fixed
 * kNow makes the stamp predictable. The tests check that unrelated files stay put, that an
 * existing stamped name is never reused, and that a failed companion move leaves every file as it
 * was before.
 */
#include "persistence/set_aside.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "persistence/tests/support.hpp"

namespace scalvue::persistence::tests {
namespace {

using ::testing::ElementsAre;

// 2025-03-04T05:06:07Z
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1741064767));

TEST(SetAside, MovesTheFileWithItsCompanionsUnderOneStampedName) {
    TempDir dir;
    for (std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        write_file(dir / ("app.db" + suffix), "bytes of app.db" + suffix);
    }
    write_file(dir / "other.db", "not ours");

    auto moved = set_aside(dir / "app.db", kNow);
    ASSERT_TRUE(moved.has_value()) << moved.error();
    EXPECT_EQ(*moved, dir / "app.db.20250304T050607Z.bak");
    EXPECT_THAT(file_names(dir.path()),
                ElementsAre("app.db.20250304T050607Z.bak", "app.db.20250304T050607Z.bak-journal",
                            "app.db.20250304T050607Z.bak-shm", "app.db.20250304T050607Z.bak-wal",
                            "other.db"));
    EXPECT_EQ(bytes_of(dir / "app.db.20250304T050607Z.bak-wal"), "bytes of app.db-wal");
    EXPECT_EQ(bytes_of(dir / "app.db.20250304T050607Z.bak"), "bytes of app.db");
}

TEST(SetAside, NeverOverwritesAnEarlierBackup) {
    TempDir dir;
    write_file(dir / "app.db.20250304T050607Z.bak", "first");
    write_file(dir / "app.db.20250304T050607Z-2.bak-shm", "second's companion");
    write_file(dir / "app.db", "third");

    // A plain .bak and a -2 companion already exist, so numbers 1 and 2 are both taken. A lone
    // companion is enough to block a number, and the result is -3.
    auto moved = set_aside(dir / "app.db", kNow);
    ASSERT_TRUE(moved.has_value()) << moved.error();
    EXPECT_EQ(moved->filename(), "app.db.20250304T050607Z-3.bak");
    EXPECT_EQ(bytes_of(dir / "app.db.20250304T050607Z.bak"), "first");
    EXPECT_EQ(bytes_of(dir / "app.db.20250304T050607Z-3.bak"), "third");
    EXPECT_FALSE(std::filesystem::exists(dir / "app.db"));
}

TEST(SetAside, CompanionThatCannotMoveBringsTheDatabaseBack) {
    TempDir dir;
    // Long enough that the database and its log still fit the 255-byte name limit once
    // stamped, while the journal's stamped name does not.
    const std::string name(228, 'd');
    write_file(dir / name, "database");
    write_file(dir / (name + "-wal"), "log");
    write_file(dir / (name + "-journal"), "journal");
    const auto before = file_names(dir.path());

    auto moved = set_aside(dir / name, kNow);
    ASSERT_FALSE(moved.has_value());
    EXPECT_THAT(moved.error(), ::testing::HasSubstr("cannot move"));
    // The listing equals the one taken before the call, so the database and log moved before the
    // journal failed were moved back.
    EXPECT_EQ(file_names(dir.path()), before);
    EXPECT_EQ(bytes_of(dir / name), "database");
    EXPECT_EQ(bytes_of(dir / (name + "-wal")), "log");
}

}  // namespace
}  // namespace scalvue::persistence::tests
