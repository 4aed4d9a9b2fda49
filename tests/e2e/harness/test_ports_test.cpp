/*
 * Checks the helpers that turn a colon-separated list of paths into test ports: splitting keeps
 * the order given and drops empty entries, and the enumerator lists only the paths that exist,
 * each as a port of unknown kind.
 */
#include "harness/test_ports.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace scalvue::e2e {
namespace {

using platform::serial::PortInfo;
using ::testing::ElementsAre;

TEST(TestPorts, SplitsTheListInOrderAndSkipsEmptyEntries) {
    struct Case {
        const char* what;
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one", "/tmp/a", {"/tmp/a"}},
        {"in order", "/tmp/b:/tmp/a", {"/tmp/b", "/tmp/a"}},
        {"empty entries", ":/tmp/a::/tmp/b:", {"/tmp/a", "/tmp/b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_port_list(c.list), c.paths) << c.what;
    }
}

TEST(TestPorts, ListsOnlyPathsThatExistAsPortsOfNoKnownKind) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("scalvue-test-ports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string present = (dir / "present").string();
    std::ofstream(present).put('x');
    // Nothing ever creates "gone", so the enumerator must drop it and keep only the file written
    // just above.
    const TestPortEnumerator enumerator({(dir / "gone").string(), present});
    const auto listed = enumerator.list();
    ASSERT_TRUE(listed.has_value());
    EXPECT_THAT(*listed, ElementsAre(PortInfo::unknown(present)));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace scalvue::e2e
