/*
 * Exercises Result through a function that fails on odd input, a Result whose value and error
 * share one type, and the void form.
 */
#include "platform/core/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::err;
using platform::Result;

// half(4) returns 2 through the implicit value constructor; half(3) returns err("odd").
Result<int, std::string> half(int n) {
    if (n % 2 != 0)
        return err(std::string("odd"));
    return n / 2;
}

TEST(Result, CarriesValueOrError) {
    auto good = half(4);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 2);
    auto bad = half(3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "odd");
    EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, SameTypeForValueAndErrorStaysDistinct) {
    Result<std::string, std::string> value = std::string("v");
    Result<std::string, std::string> error = err(std::string("e"));
    EXPECT_TRUE(value.has_value());
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(error.error(), "e");
}

TEST(Result, VoidResult) {
    Result<void, int> fine = platform::ok<int>();
    // err(7) makes an Err<int>, which the constrained constructor turns into an error state.
    Result<void, int> failed = err(7);
    EXPECT_TRUE(fine);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), 7);
}

}  // namespace
