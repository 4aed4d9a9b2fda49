#include "migrations/migrations.hpp"

#include <gtest/gtest.h>

#include "platform/sql/checksum.hpp"

namespace scalvue::migrations {
namespace {

// Released migrations are recorded by checksum in every database they touched: any change to
// their bytes makes those databases refuse to open. Add a new migration instead.
TEST(Migrations, EmbeddedBytesAreThoseOfTheReleasedSet) {
    struct Expected {
        std::int64_t version;
        std::string description;
        std::string sha384;
    };
    const Expected expected[] = {
        {1, "initial schema",
         "fe7ce09f70fd0257a31c8585ddff51b5a1e9f112bab88f2937e64d6ebc3924d374f85a5c3044f3c663f5f405d"
         "14831ce"},
        {2, "add number axes shown",
         "c9f7ab1eeed9c38114dd0198d34c315845838307923a9888d5313771ccdae47291f66d29790a2c1210c720720"
         "9f02562"},
        {3, "add feet unit",
         "ccf504d5a27f53488d04bb5c54641e63fc7b74f4bf8e3a83fb8e87d7cc9f268d2615ac6a70ecb3d2f9af4f7cb"
         "c82290b"},
        {4, "add 16ths simple",
         "513ee12a6f1f3ecbf1df974d3ff84bebd88d4b79f8eaaf11a92b8e83b0d60424b9f742a2fd2dff1cc223f984a"
         "4299c46"},
    };
    const auto set = all();
    ASSERT_EQ(set.size(), std::size(expected));
    for (std::size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].version, expected[i].version);
        EXPECT_EQ(set[i].description, expected[i].description);
        EXPECT_EQ(platform::sql::to_hex(*platform::sql::sha384(set[i].sql)), expected[i].sha384)
            << "migration " << set[i].version;
    }
}

}  // namespace
}  // namespace scalvue::migrations
