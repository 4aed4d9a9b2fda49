#include <gtest/gtest.h>
#include "platform/log/log.hpp"
TEST(LogSmoke2, A) {}
