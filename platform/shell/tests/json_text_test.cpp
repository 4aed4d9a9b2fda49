/*
 * Pins the exact text that to_json_text writes. Whole doubles keep a .0, very small and very large
 * magnitudes switch to short exponent form, and non-finite numbers become null. Object keys keep
 * their insertion order, and invalid bytes in strings and in keys are replaced rather than
 * refused.
 */
#include "platform/shell/json_text.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace platform::shell::tests {
namespace {

using Json = nlohmann::ordered_json;

TEST(JsonText, NumbersKeyOrderAndBadTextTakeOurForm) {
    // Each pair is a value and its exact expected text. For example, 0.00001 stays plain but
    // 0.000001 becomes 1e-6, -0.0 keeps its sign, and the largest unsigned 64-bit value is written
    // in full.
    const std::pair<Json, std::string> cases[] = {
        {90.0, "90.0"},
        {1.5, "1.5"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1e16, "1e16"},
        {-0.0, "-0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-7, "-7"},
        {18446744073709551615u, "18446744073709551615"},
        {Json{{"z", 1}, {"a", nullptr}, {"m", Json::array({true, "x"})}},
         R"({"z":1,"a":null,"m":[true,"x"]})"},
        {"tab\t\"q\" \xc3\xa9 \xff", "\"tab\\t\\\"q\\\" \xc3\xa9 \xef\xbf\xbd\""},
        {Json{{"k\xff", Json::object()}}, "{\"k\xef\xbf\xbd\":{}}"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(to_json_text(value), text);
    }
}

}  // namespace
}  // namespace platform::shell::tests
